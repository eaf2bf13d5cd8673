// The media messages on their own: addresses made reachable, and profiles read from either media version.

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "CaseName.h"
#include "onvif/MediaMessages.h"
#include "onvif/Xml.h"

namespace {

using vexa::onvif::MediaProfile;

struct UriCase {
    const char* name;
    const char* given;
    const char* usable;   // empty: refused
    const char* original; // empty: the host was ours
    friend void PrintTo(const UriCase& c, std::ostream* os) { *os << c.name; }
};

class ReachableUri : public ::testing::TestWithParam<UriCase> {};

TEST_P(ReachableUri, PointsAtTheHostWeReach) {
    const UriCase& c = GetParam();
    std::string original = "left over";
    EXPECT_EQ(vexa::onvif::reachableUri(c.given, "127.0.0.9", original), c.usable);
    EXPECT_EQ(original, c.original);
}

INSTANTIATE_TEST_SUITE_P(
    Media, ReachableUri,
    ::testing::Values(
        UriCase{"ourHost", "rtsp://127.0.0.9:554/stream1", "rtsp://127.0.0.9:554/stream1", ""},
        UriCase{"hostBehindNat", "rtsp://192.168.1.64:554/Streaming/101?transport=tcp",
                "rtsp://127.0.0.9:554/Streaming/101?transport=tcp",
                "rtsp://192.168.1.64:554/Streaming/101?transport=tcp"},
        UriCase{"noPort", "http://10.0.0.5/snap.jpg", "http://127.0.0.9/snap.jpg", "http://10.0.0.5/snap.jpg"},
        UriCase{"noPath", "rtsp://10.0.0.5", "rtsp://127.0.0.9", "rtsp://10.0.0.5"},
        UriCase{"passwordDropped", "rtsp://admin:secret@10.0.0.5:554/live", "rtsp://127.0.0.9:554/live",
                "rtsp://10.0.0.5:554/live"},
        UriCase{"passwordDroppedOurHost", "rtsp://admin:secret@127.0.0.9/live", "rtsp://127.0.0.9/live", ""},
        UriCase{"ipv6Literal", "rtsp://[fe80::1]:8554/s", "rtsp://127.0.0.9:8554/s", "rtsp://[fe80::1]:8554/s"},
        UriCase{"noScheme", "/stream1", "", ""}, UriCase{"badPort", "rtsp://10.0.0.5:55x/s", "", ""},
        UriCase{"whiteSpace", "rtsp://10.0.0.5/a b", "", ""}, UriCase{"emptyHost", "rtsp://:554/s", "", ""}),
    testutil::CaseName());

struct ProfilesCase {
    const char* name;
    const char* answer; // the body's first element
    const char* encoding;
    unsigned width, height, frameRate;
    friend void PrintTo(const ProfilesCase& c, std::ostream* os) { *os << c.name; }
};

class MediaProfiles : public ::testing::TestWithParam<ProfilesCase> {};

TEST_P(MediaProfiles, ReadsEitherVersion) {
    const ProfilesCase& c = GetParam();
    pugi::xml_document doc;
    ASSERT_TRUE(vexa::onvif::parseXml(doc, c.answer, std::strlen(c.answer)));
    std::vector<MediaProfile> profiles;
    ASSERT_TRUE(vexa::onvif::readMediaProfiles(doc.document_element(), profiles));
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].token, "p1");
    EXPECT_EQ(profiles[0].name, "Main");
    EXPECT_EQ(profiles[0].encoding, c.encoding);
    EXPECT_EQ(profiles[0].width, c.width);
    EXPECT_EQ(profiles[0].height, c.height);
    EXPECT_EQ(profiles[0].frameRate, c.frameRate);
}

INSTANTIATE_TEST_SUITE_P(
    Media, MediaProfiles,
    ::testing::Values(
        ProfilesCase{
            "media1",
            "<trt:GetProfilesResponse xmlns:trt='m' xmlns:tt='s'><trt:Profiles token='p1'><tt:Name>Main</tt:Name>"
            "<tt:VideoEncoderConfiguration><tt:Encoding>H264</tt:Encoding><tt:Resolution><tt:Width>2560"
            "</tt:Width><tt:Height>1440</tt:Height></tt:Resolution><tt:RateControl><tt:FrameRateLimit>30"
            "</tt:FrameRateLimit></tt:RateControl></tt:VideoEncoderConfiguration></trt:Profiles>"
            "<trt:Profiles><tt:Name>no token: nothing to ask for it by</tt:Name></trt:Profiles>"
            "</trt:GetProfilesResponse>",
            "H264", 2560, 1440, 30},
        ProfilesCase{"media2FractionalRate",
                     "<GetProfilesResponse><Profiles token='p1'><Name>Main</Name><Configurations><VideoEncoder>"
                     "<Encoding>H265</Encoding><Resolution><Width>3840</Width><Height>2160</Height></Resolution>"
                     "<RateControl><FrameRateLimit>12.5</FrameRateLimit></RateControl></VideoEncoder>"
                     "</Configurations></Profiles></GetProfilesResponse>",
                     "H265", 3840, 2160, 13},
        ProfilesCase{"noEncoder",
                     "<GetProfilesResponse><Profiles token='p1'><Name>Main</Name></Profiles></GetProfilesResponse>", "",
                     0, 0, 0},
        ProfilesCase{"nonsenseNumbers",
                     "<GetProfilesResponse><Profiles token='p1'><Name>Main</Name><VideoEncoderConfiguration>"
                     "<Encoding>JPEG</Encoding><Resolution><Width>-5</Width><Height>1e99</Height></Resolution>"
                     "<RateControl><FrameRateLimit>NaN</FrameRateLimit></RateControl></VideoEncoderConfiguration>"
                     "</Profiles></GetProfilesResponse>",
                     "JPEG", 0, 0, 0}),
    testutil::CaseName());

} // namespace
