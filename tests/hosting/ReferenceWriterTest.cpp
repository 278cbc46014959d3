// The member reference of a small interface: a row per member, a read/write
// property once, the added members marked, a member without a note listed.
#include <sstream>
#include <gtest/gtest.h>

#include "hosting/idlgen/ReferenceWriter.h"
#include "SampleObject.h"

namespace nx::hosting {
namespace {

constexpr TMemberNote SampleNotes[] = {
    {"Join", TFailureGroup::Recorded, "Joins three values."},
    {"Negate", TFailureGroup::Quiet, "The opposite."},
    {"Fail", TFailureGroup::Escaping, "Always fails."},
    {"Name", TFailureGroup::ErrorText, "A name."},
};

TEST(ReferenceWriterTest, OneRowPerMemberWithItsShapeAndNote) {
  std::ostringstream out;
  WriteReference(out, SampleLibrary, TServerNotes{SampleNotes, 4});
  const std::string expected =
      "\n## Sample.Thing (interface ISample)\n\n"
      "| dispid | member | kind | parameters → result | what it does | failure | |\n"
      "|---|---|---|---|---|---|---|\n"
      "| 1 | `Join` | method | (`strText` string, `intSmall` 16-bit integer, `intBig` 32-bit integer) → string | "
      "Joins three values. | recorded |  |\n"
      "| 2 | `Negate` | method | (`bolValue` boolean) → boolean | The opposite. | quiet |  |\n"
      "| 3 | `Fail` | method | (`strMessage` string) | Always fails. | escapes |  |\n"
      "| 4 | `Rows` | method | () → variant |  |  | added |\n"
      "| 5 | `Name` | property, read/write | string | A name. | Error | added |\n";
  EXPECT_EQ(out.str(), expected);
}

}  // namespace
}  // namespace nx::hosting
