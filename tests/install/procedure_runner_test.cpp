/*
 * Runs small procedures through RunProcedure against a fresh fake view and checks what comes back.
 * Each table row holds a lambda that returns or throws, plus the expected result, and one test
 * body compares the end kind, the error text and the notes the view collected. Exceptions must
 * come back as values, since one that escaped would fail its case.
 */
#include "install/procedure_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "install/fake_installer_view.h"
#include "platform/files/file_error.h"

namespace {

using testing_support::FakeInstallerView;

// Every way the procedure can end, told apart once for every front end.
struct EndCase {
  const char* name;
  Procedure procedure;
  ProcedureEnd end;
  // Empty for a return and for a stop; only the two failing ends carry text.
  std::string errorText;
  std::vector<std::string> notes;
};

// GoogleTest finds this by argument-dependent lookup, so a failure shows the case name instead of
// raw bytes.
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class RunProcedureTest : public testing::TestWithParam<EndCase> {};

TEST_P(RunProcedureTest, SaysHowItEnded) {
  const EndCase& c = GetParam();
  FakeInstallerView view;
  const ProcedureOutcome outcome = RunProcedure(c.procedure, view);
  EXPECT_EQ(outcome.end, c.end);
  EXPECT_EQ(outcome.errorText, c.errorText);
  EXPECT_EQ(view.notes, c.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunProcedureTest,
    testing::Values(
        EndCase{
            "Returned", [](InstallerView& view) { view.OnOK(); }, ProcedureEnd::kReturned, "", {}},
        EndCase{"Stopped",
                [](InstallerView&) {
                  // A stop's message goes to the view as a note and leaves errorText empty, the
                  // reverse of the failures below.
                  throw InstallationStopped(
                      "stopped after 1 of 3 files; run the setup again to finish");
                },
                ProcedureEnd::kStopped,
                "",
                {"stopped after 1 of 3 files; run the setup again to finish"}},
        EndCase{"FileError",
                [](InstallerView&) {
                  throw platform::FileError(platform::FileErrorKind::kAccessDenied,
                                            "C:\\pkg\\filelist.txt");
                },
                ProcedureEnd::kFileError,
                "C:\\pkg\\filelist.txt: access denied.",
                {}},
        EndCase{"OutOfMemory",
                [](InstallerView&) { throw std::bad_alloc(); },
                ProcedureEnd::kOutOfMemory,
                "Out of memory.",
                {}}),
    [](const testing::TestParamInfo<EndCase>& param) { return param.param.name; });

}  // namespace
