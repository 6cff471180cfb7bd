/*
 * Runs a procedure once and turns a stop, a file error or lack of memory into an outcome value;
 * any other exception passes on to the caller.
 */
#include "install/procedure_runner.h"

#include <new>

#include "install/framework_text.h"
#include "platform/files/file_error.h"

ProcedureOutcome RunProcedure(const Procedure& procedure, InstallerView& view) {
  try {
    procedure(view);
  } catch (const InstallationStopped& stop) {
    view.WriteNote(stop.what());
    return {ProcedureEnd::kStopped, {}};
  } catch (const platform::FileError& error) {
    return {ProcedureEnd::kFileError, FileErrorText(error)};
  } catch (const std::bad_alloc&) {
    return {ProcedureEnd::kOutOfMemory, kOutOfMemoryText};
  }
  return {};
}
