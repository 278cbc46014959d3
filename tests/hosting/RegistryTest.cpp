/*
 * Exercises a registry of keys and named values that lives in a text file. Tests set values on a
 * TRegistry in memory and write them with Save or through Edit, which loads, changes and saves in
 * one call. What reached the disk is then checked by opening a second TRegistry on the same path
 * or by comparing the raw text. An empty value name stands for a key's default value, written as @
 * in the file.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../support/TempDir.h"

namespace nx::platform {
namespace {

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RegistryTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File("registry.reg"); }
  test::TempDir dir_;
};

TEST_F(RegistryTest, KeepsKeysInOrderAndNamesWithoutRegardToCase) {
  TRegistry registry(Path());
  registry.SetValue("CLSID\\{A}", "", "first");
  registry.SetValue("Prog.Id", "", "second");
  // Finds the first key despite the other case, so no third key appears and the first spelling
  // stays.
  registry.SetValue("clsid\\{a}", "ThreadingModel", "Apartment");
  registry.SetValue("CLSID\\{A}", "threadingmodel", "Both");
  ASSERT_EQ(registry.Keys().size(), 2u);
  EXPECT_EQ(registry.Keys()[0].path, "CLSID\\{A}");
  EXPECT_EQ(registry.Keys()[1].path, "Prog.Id");
  EXPECT_EQ(registry.Value("CLSID\\{a}", "ThreadingModel"), "Both");
  EXPECT_EQ(registry.Value("CLSID\\{A}", ""), "first");
  // An absent key gives nullopt, which differs from a value that is present but empty.
  EXPECT_EQ(registry.Value("CLSID\\{B}", ""), std::nullopt);
}

TEST_F(RegistryTest, SavesAndReadsBackAnyText) {
  const std::string awkward = "a \"quoted\" C:\\path\nsecond line = ]";
  {
    // The scope ends the writing object before the file is read back.
    TRegistry registry(Path());
    registry.SetValue("Key\\Sub", "", awkward);
    registry.SetValue("Key\\Sub", "Name \"x\"", "");
    registry.Save();
  }
  const TRegistry reread(Path());
  EXPECT_EQ(reread.Value("Key\\Sub", ""), awkward);
  EXPECT_EQ(reread.Value("Key\\Sub", "Name \"x\""), "");
  // Quotes and backslashes get a backslash and the line break becomes \n, so a value stays on one
  // line; = and ] need no escape inside quotes.
  EXPECT_NE(ReadAll(Path()).find("[Key\\Sub]\n@=\"a \\\"quoted\\\" C:\\\\path\\nsecond line = ]\"\n"), std::string::npos);
}

TEST_F(RegistryTest, DeletesOnlyKeysWithoutSubkeys) {
  TRegistry registry(Path());
  registry.SetValue("A", "", "1");
  registry.SetValue("A\\B", "", "2");
  // Shares the first letter with A but is no subkey of it, so a subkey test must include the
  // backslash.
  registry.SetValue("AB", "", "3");
  EXPECT_THROW(registry.DeleteKey("a"), std::runtime_error);
  EXPECT_TRUE(registry.DeleteKey("a\\b"));
  // Deleting a key that is already gone returns false instead of throwing.
  EXPECT_FALSE(registry.DeleteKey("A\\B"));
  EXPECT_TRUE(registry.DeleteKey("A"));
  ASSERT_EQ(registry.Keys().size(), 1u);
  EXPECT_EQ(registry.Keys()[0].path, "AB");
}

TEST_F(RegistryTest, EditCreatesTheFolderAndKeepsOtherEntries) {
  const std::string path = dir_.File("new folder/registry.reg");
  TRegistry::Edit(path, [](TRegistry& r) { r.SetValue("One", "", "1"); });
  // Has to load what the first Edit saved, or One would be lost.
  TRegistry::Edit(path, [](TRegistry& r) { r.SetValue("Two", "", "2"); });
  const TRegistry registry(path);
  EXPECT_EQ(registry.Value("One", ""), "1");
  EXPECT_EQ(registry.Value("Two", ""), "2");
}

TEST_F(RegistryTest, AFailedEditLeavesTheFileAsItWas) {
  TRegistry::Edit(Path(), [](TRegistry& r) { r.SetValue("One", "", "1"); });
  const std::string before = ReadAll(Path());
  // The exception passes out of Edit, and the value set before it must not reach the file.
  EXPECT_THROW(TRegistry::Edit(Path(),
                               [](TRegistry& r) {
                                 r.SetValue("Two", "", "2");
                                 throw std::runtime_error("stop");
                               }),
               std::runtime_error);
  EXPECT_EQ(ReadAll(Path()), before);
}

TEST_F(RegistryTest, MalformedFilesAreRefused) {
  for (const char* text : {"@=\"value before any key\"\n", "[K]\nname=\"unquoted name\"\n", "[K]\n@=\"open\n"}) {
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next line reads it.
    std::ofstream(Path()) << text;
    // Braces are needed: with parentheses the statement would declare a function named Path.
    EXPECT_THROW(TRegistry{Path()}, std::runtime_error) << text;
  }
}

// Each variable is removed before the next is set, so every step reaches the next fallback.
TEST(RegistryPathTest, DefaultPathFollowsTheEnvironment) {
  ASSERT_EQ(setenv("AUTOMATION_REGISTRY", "/x/reg.reg", 1), 0);
  EXPECT_EQ(TRegistry::DefaultPath(), "/x/reg.reg");
  unsetenv("AUTOMATION_REGISTRY");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(TRegistry::DefaultPath(), "/cfg/automation/registry.reg");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(TRegistry::DefaultPath(), "/home/u/.config/automation/registry.reg");
}

}  // namespace
}  // namespace nx::platform
