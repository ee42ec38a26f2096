// Enumerates each built VST 3 module's class factory the way a host does when it scans: load the
// library, call its entry points, list the classes and create the ones it needs.
#include <juce_audio_processors/juce_audio_processors.h>

// The macro is set only for this one include and cleared right after it, so no later header sees
// it.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include "common/Vst3Module.h"
#include "vst3/PluginCompatibility.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;

// One row per built module, from which each test derives the class IDs, class count and strings
// the module's factory must report.
struct ModuleCase
{
    // This must equal the name every class of the module reports, and it also names the gtest
    // instantiation through nameOf, so it must contain only letters, digits or underscores.
    const char* name;
    const char* bundle;
    // This is the fourth word of every class ID the module reports; cidOf takes it as its last
    // argument.
    uint32 pluginCode;
    // The expected sub-categories for the audio and controller classes; the compatibility class is
    // expected to report an empty string instead.
    const char* subCategories;
    // When true, the factory must list a third class, which raises the expected count from 2 to 3;
    // CompatibilityFactoryTest uses only the entries that set it.
    bool hasCompatibilityClass;
};

// The order matters: CompatibilityFactoryTest picks entries 1 and 2 by index, so both must keep
// hasCompatibilityClass true.
const ModuleCase modules[] = {
    {"Sorvane", SORVANE_VST3_PATH, 0x50316B69, "Fx", false},
    {"Kestrum", KESTRUM_VST3_PATH, 0x47396533, "Fx", true},
    {"Ondrel", ONDREL_VST3_PATH, 0x42743671, "Fx|EQ", true},
};

// gtest calls this to print a parameter in failure messages, so a failure shows the module's name
// instead of the struct's raw bytes.
void PrintTo(const ModuleCase& module, std::ostream* out)
{
    *out << module.name;
}

// The four 32-bit words are built into a 16-byte class ID and returned as a string of exactly
// sizeof(TUID) bytes, so comparisons cover all 16 bytes even when one of them is zero. In the
// tables below, the second word selects the class: 0x9182FAEB for audio, 0x1234ABCD for the
// controller and 0xC0DEF00D for compatibility.
std::string cidOf(uint32 l1, uint32 l2, uint32 pluginCode)
{
    const TUID tuid = INLINE_UID(l1, l2, 0x4D616E75, pluginCode);
    // The pointer-and-length constructor copies embedded zero bytes, where a plain C-string copy
    // would stop at the first one.
    return std::string(tuid, sizeof(TUID));
}

// A module of the table, loaded as a Linux host loads it.
struct LoadedModule : quorbell::test::Vst3Module
{
    // The base type loads the bundle from this path; the tests then read its handle, entered and
    // factory members in that order.
    explicit LoadedModule(const ModuleCase& module) : Vst3Module(juce::File(module.bundle)) {}
};

class FactoryTest : public ::testing::TestWithParam<ModuleCase>
{
};

TEST_P(FactoryTest, ListsItsClassesInOrderWithTheirIdentity)
{
    // The asserts run in load order: the library opened, its entry function ran, and a factory
    // came back. Each step needs the one before it, and dlerror reports why the loader failed.
    const auto& module = GetParam();
    LoadedModule loaded(module);
    ASSERT_NE(loaded.handle, nullptr) << dlerror();
    ASSERT_TRUE(loaded.entered);
    ASSERT_NE(loaded.factory, nullptr);

    // FUnknownPtr queries the factory for IPluginFactory3 and is null if the factory lacks it,
    // which the next assert catches.
    FUnknownPtr<IPluginFactory3> factory3(loaded.factory);
    ASSERT_TRUE(factory3);

    PFactoryInfo factoryInfo;
    ASSERT_EQ(factory3->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Quorbell");

    // One row per class, in the order the factory must list them.
    struct Expected
    {
        const char* category;
        std::string cid;
        const char* subCategories;
    };
    std::vector<Expected> expected = {
        {"Audio Module Class", cidOf(0xABCDEF01, 0x9182FAEB, module.pluginCode),
         module.subCategories},
        {"Component Controller Class", cidOf(0xABCDEF01, 0x1234ABCD, module.pluginCode),
         module.subCategories},
    };
    // The compatibility class is appended last, so its index is 2.
    if (module.hasCompatibilityClass)
        expected.push_back(
            {"Plugin Compatibility Class", cidOf(0xABCDEF01, 0xC0DEF00D, module.pluginCode), ""});

    ASSERT_EQ(factory3->countClasses(), static_cast<int32>(expected.size()));

    // Class 0 serves as the reference: every class must report the same vendor, version and SDK
    // version as it does.
    PClassInfo2 first;
    ASSERT_EQ(factory3->getClassInfo2(0, &first), kResultOk);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Any failure in this iteration is tagged with the category, which names the class it
        // happened on.
        SCOPED_TRACE(expected[i].category);
        const auto index = static_cast<int32>(i);
        PClassInfo2 info2;
        ASSERT_EQ(factory3->getClassInfo2(index, &info2), kResultOk);
        EXPECT_STREQ(info2.category, expected[i].category);
        EXPECT_EQ(std::string(info2.cid, sizeof(TUID)), expected[i].cid);
        EXPECT_STREQ(info2.subCategories, expected[i].subCategories);
        EXPECT_STREQ(info2.name, module.name);
        EXPECT_STREQ(info2.vendor, first.vendor);
        EXPECT_STREQ(info2.version, first.version);
        EXPECT_STREQ(info2.sdkVersion, first.sdkVersion);
        // Each class must allow many instances and must set no class flags.
        EXPECT_EQ(info2.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ(info2.classFlags, 0u);

        // The older getClassInfo view must agree on the category and on all 16 bytes of the ID.
        PClassInfo info;
        ASSERT_EQ(factory3->getClassInfo(index, &info), kResultOk);
        EXPECT_STREQ(info.category, info2.category);
        EXPECT_EQ(std::string(info.cid, sizeof(TUID)), expected[i].cid);

        // In the UTF-16 view, category and subCategories are still char arrays and only the name
        // is wide, so the name is converted through juce::String before it is compared.
        PClassInfoW infoW;
        ASSERT_EQ(factory3->getClassInfoUnicode(index, &infoW), kResultOk);
        EXPECT_STREQ(infoW.category, info2.category);
        EXPECT_STREQ(infoW.subCategories, info2.subCategories);
        EXPECT_EQ(juce::String(juce::CharPointer_UTF16(
                      reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(infoW.name))),
                  juce::String(module.name));
    }
}

// The modules that wrap the framework's factory to add the compatibility class.
class CompatibilityFactoryTest : public ::testing::TestWithParam<ModuleCase>
{
};

// The module's only entry points are the three a host calls; the framework's own factory
// function, which GetPluginFactory wraps, stays inside.
TEST_P(CompatibilityFactoryTest, ExportsOnlyTheHostEntryPoints)
{
    LoadedModule loaded(GetParam());
    ASSERT_NE(loaded.handle, nullptr);
    // dlsym must find each of the three symbols a host looks up.
    for (const auto* name : {"GetPluginFactory", "ModuleEntry", "ModuleExit"})
        EXPECT_NE(dlsym(loaded.handle, name), nullptr) << name;
    // The wrapped factory function must not be visible as an exported symbol.
    EXPECT_EQ(dlsym(loaded.handle, "frameworkPluginFactory"), nullptr);
}

// The framework's own factory reads past its class list for a bad index; the wrapping factory
// must refuse instead.
TEST_P(CompatibilityFactoryTest, RefusesClassIndicesItDoesNotHave)
{
    const auto& module = GetParam();
    LoadedModule loaded(module);
    ASSERT_NE(loaded.factory, nullptr);
    FUnknownPtr<IPluginFactory3> factory3(loaded.factory);
    ASSERT_TRUE(factory3);

    // The first index below the valid range, the first one past it (the count itself) and a far
    // one: each must be refused by all three info calls.
    for (const int32 index : {-1, factory3->countClasses(), 1000})
    {
        PClassInfo info;
        PClassInfo2 info2;
        PClassInfoW infoW;
        EXPECT_EQ(factory3->getClassInfo(index, &info), kInvalidArgument) << index;
        EXPECT_EQ(factory3->getClassInfo2(index, &info2), kInvalidArgument) << index;
        EXPECT_EQ(factory3->getClassInfoUnicode(index, &infoW), kInvalidArgument) << index;
    }
}

TEST_P(CompatibilityFactoryTest, CompatibilityClassAnswersWithAnEmptyList)
{
    const auto& module = GetParam();

    LoadedModule loaded(module);
    ASSERT_NE(loaded.factory, nullptr);
    const auto cid = cidOf(0xABCDEF01, 0xC0DEF00D, module.pluginCode);

    // Asking the compatibility class for IComponent must fail with kNoInterface and leave the out
    // pointer null.
    FUnknown* unknown = nullptr;
    EXPECT_EQ(loaded.factory->createInstance(cid.data(), Vst::IComponent::iid,
                                             reinterpret_cast<void**>(&unknown)),
              kNoInterface);
    EXPECT_EQ(unknown, nullptr);

    IPluginCompatibility* compatibility = nullptr;
    ASSERT_EQ(loaded.factory->createInstance(cid.data(), IPluginCompatibility_iid,
                                             reinterpret_cast<void**>(&compatibility)),
              kResultOk);
    ASSERT_NE(compatibility, nullptr);

    // Asked twice, as hosts may: the answer is the same each time.
    for (int query = 0; query < 2; ++query)
    {
        // owned() takes over the new stream without an extra reference, so each iteration's stream
        // is freed when that iteration ends.
        const auto stream = owned(new MemoryStream());
        ASSERT_EQ(compatibility->getCompatibilityJSON(stream), kResultTrue);
        // The text is built from the stream's bytes up to its reported size, since the JSON is not
        // zero-terminated.
        const juce::String text(stream->getData(), static_cast<size_t>(stream->getSize()));
        juce::var parsed;
        ASSERT_TRUE(juce::JSON::parse(text, parsed).wasOk()) << text;
        ASSERT_TRUE(parsed.isArray()) << text;
        // The answer must parse as an empty JSON array.
        EXPECT_EQ(parsed.size(), 0) << text;
    }
    // A null stream must be refused rather than written to.
    EXPECT_EQ(compatibility->getCompatibilityJSON(nullptr), kInvalidArgument);
    // This releases the one reference that createInstance handed out.
    compatibility->release();
}

// The framework's classes are still created by the framework's factory through the wrapping one.
TEST_P(FactoryTest, CreatesTheFrameworkClassesThroughTheModuleFactory)
{
    const auto& module = GetParam();
    LoadedModule loaded(module);
    ASSERT_NE(loaded.factory, nullptr);

    Vst::IComponent* component = nullptr;
    ASSERT_EQ(
        loaded.factory->createInstance(cidOf(0xABCDEF01, 0x9182FAEB, module.pluginCode).data(),
                                       Vst::IComponent::iid, reinterpret_cast<void**>(&component)),
        kResultOk);
    ASSERT_NE(component, nullptr);
    // The component must initialize with a null host context and report exactly one audio input
    // bus.
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(component->getBusCount(Vst::kAudio, Vst::kInput), 1);
    // terminate pairs with initialize and must come before release.
    component->terminate();
    component->release();

    // The controller is only created and released, never initialized.
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ(loaded.factory->createInstance(
                  cidOf(0xABCDEF01, 0x1234ABCD, module.pluginCode).data(),
                  Vst::IEditController::iid, reinterpret_cast<void**>(&controller)),
              kResultOk);
    ASSERT_NE(controller, nullptr);
    controller->release();
}

// Hosts call GetPluginFactory more than once and release each reference.
TEST_P(FactoryTest, SharesOneFactoryPerModule)
{
    const auto& module = GetParam();
    LoadedModule loaded(module);
    ASSERT_NE(loaded.factory, nullptr);

    // This calls GetPluginFactory again; it must return the same pointer, and the extra reference
    // is then released.
    auto* again = loaded.askForFactory();
    EXPECT_EQ(again, loaded.factory);
    again->release();
    // After that release the factory must still work, which shows the extra release did not free
    // it.
    EXPECT_EQ(loaded.factory->countClasses(), module.hasCompatibilityClass ? 3 : 2);
}

// A host that scans again releases the factory to its last reference and then asks the same
// loaded module for it anew: it must get a factory that works, not the one it has just freed.
TEST_P(FactoryTest, MakesANewFactoryAfterTheLastReferenceIsReleased)
{
    const auto& module = GetParam();
    LoadedModule loaded(module);
    ASSERT_NE(loaded.factory, nullptr);

    for (int scan = 0; scan < 3; ++scan)
    {
        SCOPED_TRACE(scan);
        // A result of 0 shows that this was the last reference, so the factory is gone.
        EXPECT_EQ(loaded.factory->release(), 0u);
        // The new factory is stored back into loaded.factory, so the next scan releases this one
        // and not the freed one.
        loaded.factory = loaded.askForFactory();
        ASSERT_NE(loaded.factory, nullptr);
        // The new factory must answer as a whole: count, vendor and instance creation.
        EXPECT_EQ(loaded.factory->countClasses(), module.hasCompatibilityClass ? 3 : 2);

        PFactoryInfo factoryInfo;
        ASSERT_EQ(loaded.factory->getFactoryInfo(&factoryInfo), kResultOk);
        EXPECT_STREQ(factoryInfo.vendor, "Quorbell");

        Vst::IComponent* component = nullptr;
        ASSERT_EQ(loaded.factory->createInstance(
                      cidOf(0xABCDEF01, 0x9182FAEB, module.pluginCode).data(), Vst::IComponent::iid,
                      reinterpret_cast<void**>(&component)),
                  kResultOk);
        ASSERT_NE(component, nullptr);
        component->release();
    }
}

// Test names end in the module's name, for example
// Modules/FactoryTest.SharesOneFactoryPerModule/Kestrum.
std::string nameOf(const ::testing::TestParamInfo<ModuleCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Modules, FactoryTest, ::testing::ValuesIn(modules), nameOf);
// Only the two modules that carry the compatibility class get this suite.
INSTANTIATE_TEST_SUITE_P(Modules, CompatibilityFactoryTest,
                         ::testing::Values(modules[1], modules[2]), nameOf);
} // namespace
