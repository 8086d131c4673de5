// The embedded identity profiles are the identity for lcms2: the Lab profile table by table, the
// device links as transforms. (dllInit's tests check the files and the Lab profile's size.)
#include <gtest/gtest.h>

#include <lcms2.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "resources/identity_profiles.h"

using vantrel::BuildIdentityProfile;

namespace {

using Profile = std::unique_ptr<void, decltype(&cmsCloseProfile)>;
Profile Open(const std::vector<uint8_t>& bytes) {
    return Profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())), &cmsCloseProfile);
}

// The largest difference between the 16-bit values that go in and those that come out, over the
// two ends and random values.
int LargestDeviation(int channels, const std::function<void(const uint16_t*, uint16_t*)>& apply) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 65535);
    std::vector<uint16_t> in(static_cast<size_t>(channels)), out(static_cast<size_t>(channels));
    int worst = 0;
    for (int n = 0; n < 5000; ++n) {
        for (uint16_t& v : in) v = static_cast<uint16_t>(n < 2 ? n * 65535 : value(random));
        apply(in.data(), out.data());
        for (size_t c = 0; c < in.size(); ++c) worst = std::max(worst, std::abs(int{in[c]} - int{out[c]}));
    }
    return worst;
}

}  // namespace

// The neutral Lab profile (102) table by table; the device links of four, six and seven
// channels (103 to 105) as transforms.
TEST(IdentityProfiles, EachIsTheIdentityForLcms) {
    const struct {
        int id, channels;
        cmsProfileClassSignature deviceClass;
        cmsColorSpaceSignature space;
        cmsUInt32Number format;
    } profiles[] = {
        {102, 3, cmsSigColorSpaceClass, cmsSigLabData, 0},
        {103, 4, cmsSigLinkClass, cmsSigCmykData, TYPE_CMYK_16},
        {104, 6, cmsSigLinkClass, cmsSig6colorData, COLORSPACE_SH(PT_MCH6) | CHANNELS_SH(6) | BYTES_SH(2)},
        {105, 7, cmsSigLinkClass, cmsSig7colorData, COLORSPACE_SH(PT_MCH7) | CHANNELS_SH(7) | BYTES_SH(2)},
    };
    for (const auto& p : profiles) {
        Profile profile = Open(BuildIdentityProfile(p.id));
        ASSERT_NE(profile, nullptr) << p.id;
        EXPECT_EQ(cmsGetDeviceClass(profile.get()), p.deviceClass) << p.id;
        EXPECT_EQ(cmsGetColorSpace(profile.get()), p.space) << p.id;
        if (p.format == 0) {
            for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag}) {
                auto* pipeline = static_cast<cmsPipeline*>(cmsReadTag(profile.get(), tag));
                ASSERT_NE(pipeline, nullptr);
                EXPECT_LE(LargestDeviation(3, [pipeline](const uint16_t* in, uint16_t* out) { cmsPipelineEval16(in, out, pipeline); }), 1);
            }
            continue;
        }
        cmsHTRANSFORM t = cmsCreateTransform(profile.get(), p.format, nullptr, p.format, INTENT_PERCEPTUAL,
                                             cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        ASSERT_NE(t, nullptr) << p.id;
        EXPECT_LE(LargestDeviation(p.channels, [t](const uint16_t* in, uint16_t* out) { cmsDoTransform(t, in, out, 1); }), 1)
            << p.id;
        cmsDeleteTransform(t);
    }
    EXPECT_TRUE(BuildIdentityProfile(101).empty());
}
