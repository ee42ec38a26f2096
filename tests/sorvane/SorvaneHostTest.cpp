// Loads the built Sorvane bundle through a VST 3 host and checks what the host sees.
#include "common/HostedPlugin.h"

#include <gtest/gtest.h>

TEST (SorvaneHost, BundleLoadsWithItsIdentity)
{
    auto hosted = quorbell::test::loadVst3 (SORVANE_VST3_PATH);
    ASSERT_NE (hosted.instance, nullptr) << hosted.error;
    EXPECT_EQ (hosted.description.name, "Sorvane");
    EXPECT_EQ (hosted.description.manufacturerName, "Quorbell");
    EXPECT_EQ (hosted.description.version, "1.0.0");
}
