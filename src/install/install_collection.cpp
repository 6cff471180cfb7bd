#include "install/install_collection.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fs/file_system.h"
#include "install/procedure_runner.h"
#include "install/profile_file.h"
#include "install/register_collection.h"
#include "install/string_table.h"
#include "platform/files/file_error.h"
#include "platform/files/list_file_reader.h"
#include "platform/names/path_names.h"
#include "platform/names/prefix_description.h"
#include "platform/names/resolve.h"
#include "platform/process/interrupts.h"
#include "platform/process/launcher.h"
#include "platform/text/ansi_case.h"

namespace {

constexpr std::uint32_t kCopyBufferSize = 10240;
constexpr unsigned kLaunchPauseMs = 400;
// Where the viewer's profile is looked for: a bare name means the Windows directory.
constexpr const char* kViewerProfileName = "glimmora.ini";
constexpr const char* kViewerProfilePath = "C:\\windows\\glimmora.ini";

// Keeps the wait cursor on for as long as the procedure runs, also while a file
// error or lack of memory leaves it.
class WaitCursor {
 public:
  explicit WaitCursor(InstallerView& view) : view_(view) { view_.BeginWaitCursor(); }
  ~WaitCursor() { view_.EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  InstallerView& view_;
};

// A failure is reported once and ends the dialog with Cancel.
void FailWithId(InstallerView& view, int stringId) {
  view.MessageBoxById(stringId);
  view.OnCancel();
}

void FailWithText(InstallerView& view, const std::string& text) {
  view.MessageBox(text);
  view.OnCancel();
}

// The viewer is not there: the box, and for the terminal where it was looked for.
void FailViewerNotFound(InstallerView& view, const std::string& note) {
  view.WriteNote(note + " in the prefix " + platform::DescribePrefix());
  FailWithId(view, IDS_VIEWER_NOT_INSTALLED);
}

// A signal caught during the copy ends the run here: the file being written is gone
// already, nothing is registered, and the line says how far it came. A stop asked for
// in the window has no signal to end by: the front end says it and ends the dialog.
void StopIfInterrupted(InstallerView& view, int copied, int count) {
  const int signal = platform::CaughtInterrupt();
  if (signal == 0) return;
  const std::string howFar = std::to_string(copied) + " of " + std::to_string(count) +
                             " files; run the setup again to finish";
  if (signal == platform::kStopRequested) throw InstallationStopped("stopped after " + howFar);
  view.WriteNote("interrupted after " + howFar);
  platform::EndBySignal(signal);
}

// True when `path` stays inside the folder it is taken against (the package for a list
// entry, the viewer's folder for the base folder): see platform::CheckStaysInside for
// each rule that refuses one.
bool StaysInside(std::string_view path) {
  return platform::CheckStaysInside(path) == platform::InsideRule::kStaysInside;
}

// A name that names nothing because it has no spelling on the host (a byte that is no
// character of the viewer's code page, or a locale that keeps names in ASCII only), or
// is longer than the viewer's file functions take: said beside the message, which only
// says that the name was not found or could not be made.
void NoteWhyItNamesNothing(InstallerView& view, std::string_view windowsName) {
  std::string why = platform::DefaultNameEncoding().DescribeMissingSpelling(windowsName);
  if (why.empty() && platform::CountCharacters(windowsName) > platform::kMaxAnsiPathCharacters) {
    why = std::string(windowsName) + ": longer than the " +
          std::to_string(platform::kMaxAnsiPathCharacters) + " characters that the viewer can open";
  }
  if (!why.empty()) view.WriteNote(why);
}

// True when a component of `path` is a DOS device name (CON, aux.jpg, ...): the viewer
// under Wine would open the device, not a folder or file of that name.
bool NamesADevice(std::string_view path) {
  for (const std::string_view component : platform::SplitComponents(path)) {
    if (platform::IsDosDeviceName(component)) return true;
  }
  return false;
}

// What the listed files take: their sizes (g_totalBytes), and the room they need on
// the disk, each file's size rounded up to whole blocks. A sum that does not fit 64 bits
// is more than any drive holds.
struct SpaceNeeded {
  std::int64_t block_size = 1;
  std::int64_t bytes = 0;
  bool overflow = false;

  void Add(std::int64_t size) {
    std::int64_t blocks = size / block_size + (size % block_size != 0 ? 1 : 0);
    std::int64_t rounded = 0;
    overflow = overflow || __builtin_mul_overflow(blocks, block_size, &rounded) ||
               __builtin_add_overflow(bytes, rounded, &bytes) ||
               __builtin_add_overflow(g_totalBytes, size, &g_totalBytes);
    if (overflow) g_totalBytes = bytes = INT64_MAX;
  }
};

// Reads every entry of the list, keeping each in g_fileList before it is tested.
// False when an entry was refused (already reported).
bool RunListPass(InstallerView& view, platform::ListFileReader& list, int& count,
                 SpaceNeeded& needed) {
  g_totalBytes = 0;
  count = 0;
  std::string entry;
  while (list.ReadLine(entry)) {
    g_fileList.push_back(entry);
    // An entry that leaves the package folder is no file of the package: it would
    // read from, and write to, places outside the package and the target; so is a
    // link that leads out of it. One question answers both whether the entry is there
    // and its size (a folder counts 0 bytes).
    std::int64_t size = 0;
    if (!StaysInside(entry) || !g_fileSystem.GetPackageFileSize(entry, size)) {
      NoteWhyItNamesNothing(view, entry);
      FailWithText(view, FormatString(IDS_NOT_IN_ARCHIVE, {entry}));
      return false;
    }
    needed.Add(size);
    ++count;
  }
  return true;
}

// False when the file system where the collection goes is known to have less room
// than the files need in whole blocks (already reported); the message names the
// target's drive. A drive whose free space cannot be found out passes, unless the
// sizes add up to more than any drive holds; a full one has 0 bytes.
bool PassFreeSpaceTest(InstallerView& view, const SpaceNeeded& needed) {
  const std::string root = g_fileSystem.GetDriveRoot(g_targetDir);
  if (root.empty()) return true;
  const platform::ErrorOr<platform::FolderSpace> space = g_fileSystem.GetFolderSpace(g_targetDir);
  if (!needed.overflow && (!space || needed.bytes <= space->free_bytes)) return true;
  // Rounded up, so that freeing the amount shown is always enough.
  const std::int64_t kilobytes = g_totalBytes / 1024 + (g_totalBytes % 1024 != 0 ? 1 : 0);
  FailWithText(view, FormatString(IDS_NO_DISK_SPACE, {kilobytes, root}));
  return false;
}

// Copies the first `count` entries under their lower-case names, into the collection
// folder that g_fileSystem holds. False when a copy was refused (already reported).
// Ctrl-C, SIGTERM or SIGHUP stops it between two buffers: the file being written is
// removed and the program ends by that signal.
bool RunCopyPass(InstallerView& view, int count) {
  view.SetProgressRange(count);
  const std::string packageDir = g_fileSystem.GetFullDirectory("");
  std::string failedSource;
  std::string failedDestination;
  {
    // Only the copy itself: a message box waits for the user with the usual handling.
    const platform::InterruptCatcher catcher;
    for (int j = 0; j < count; ++j) {
      StopIfInterrupted(view, j, count);
      const std::string& entry = g_fileList[static_cast<std::size_t>(j)];
      // Small letters as the viewer's platform makes them in its code page: a character
      // whose small letter is another name (U+0130, the Kelvin sign) keeps its case.
      const std::string destination = platform::AnsiLower(g_targetDir + entry);
      const std::string name = platform::AnsiLower(entry);
      const std::string source = packageDir + "\\" + name;
      view.SetStatusText(name);
      // The source is opened before anything at the target is touched: a file left by
      // an earlier installation goes only once its replacement can be read, and never
      // when it is the source itself (a package unpacked into its own collection). It
      // is opened by its name in the package folder, the current directory, without
      // walking the folder's whole path again; and by the entry as listed, so that it is
      // the file the list pass measured: the lower-case spelling would find a twin that
      // differs only in letter case (A.JPG and a.jpg in one package). Messages still
      // name the source as built.
      platform::File file;
      platform::FileErrorKind why = platform::FileErrorKind::kGeneric;
      const bool opened = g_fileSystem.OpenPackageFile(entry, file, &why);
      if (!opened) {
        view.WriteNote("cannot open " + packageDir + "\\" + entry + ": " +
                       platform::DescribeFileErrorKind(why));
      }
      if (!opened || !g_fileSystem.CopyOverOldCopy(file, destination, kCopyBufferSize)) {
        StopIfInterrupted(view, j, count);
        NoteWhyItNamesNothing(view, opened ? destination : source);
        failedSource = source;
        failedDestination = destination;
        break;
      }
      view.SetProgressPosition(j + 1);
    }
    if (failedSource.empty()) StopIfInterrupted(view, count, count);
  }
  if (failedSource.empty()) return true;
  FailWithText(view, FormatString(IDS_CANNOT_COPY, {failedSource, failedDestination}));
  return false;
}

// The collection folder, held open by g_fileSystem for as long as the copy needs it,
// also when a file error leaves the procedure.
class HeldCollectionFolder {
 public:
  explicit HeldCollectionFolder(platform::FileErrorKind* why)
      : held_(g_fileSystem.HoldFolder(g_targetDir, why) != 0) {}
  ~HeldCollectionFolder() { g_fileSystem.ReleaseFolder(); }
  HeldCollectionFolder(const HeldCollectionFolder&) = delete;
  HeldCollectionFolder& operator=(const HeldCollectionFolder&) = delete;
  explicit operator bool() const { return held_; }

 private:
  bool held_;
};

}  // namespace

void InstallCollection(InstallerView& view) {
  const WaitCursor waitCursor(view);
  view.SetStatusText(LoadString(IDS_INITIALIZING));

  if (!g_fileSystem.FileExists("collectn.ini")) {
    // A package folder that no drive holds has no Windows name: say so, and where the
    // drives point, beside the message.
    if (const std::string outside = platform::DescribeFolderOutsideTheDrives(); !outside.empty()) {
      view.WriteNote(outside);
    }
    return FailWithId(view, IDS_NO_COLLECTION_INI);
  }
  if (!g_fileSystem.FileExists("filelist.txt")) return FailWithId(view, IDS_NO_FILELIST);

  // A bare name would be looked up in the Windows directory, not in the package.
  g_collectionProfile.SetFileName(g_fileSystem.GetFullDirectory("") + "\\collectn.ini");
  g_viewerProfile.SetFileName(kViewerProfileName);

  g_viewerDir =
      g_fileSystem.GetDirectoryPart(g_viewerProfile.ReadString("Paths", "ProgramPath", ""), 1);
  if (g_viewerDir.empty()) {
    return FailViewerNotFound(view, g_fileSystem.FileExists(kViewerProfilePath)
                                        ? std::string("found no ProgramPath with a folder in "
                                                      "[Paths] of ") +
                                              kViewerProfilePath
                                        : std::string("looked for ") + kViewerProfilePath);
  }
  const std::string launcher = g_viewerDir + "sglmexec.exe";
  if (!g_fileSystem.FileExists(launcher)) {
    NoteWhyItNamesNothing(view, launcher);
    return FailViewerNotFound(view, "looked for " + launcher);
  }

  // The collection goes below the viewer's folder and nowhere else.
  const std::string baseDir = g_collectionProfile.ReadString("General", "BaseDir", "");
  // The base folder must name a folder below the viewer's, never the viewer's own, nor
  // a device.
  if (baseDir.empty() || !StaysInside(baseDir) || platform::NamesTheFolderItself(baseDir) ||
      NamesADevice(baseDir)) {
    return FailWithId(view, IDS_NO_BASEDIR);
  }
  g_targetDir = g_viewerDir + baseDir + "\\";

  // The same package started twice (a double-click that opened it twice): the other
  // setup holds the list. Said in plain words, and this one ends like any reported
  // failure, rather than as a sharing violation on a file the user never named.
  if (platform::ListFileReader::IsReadByAnother("filelist.txt")) {
    return FailWithText(view, FormatText(kAnotherSetupText, {g_fileSystem.GetFullDirectory("")}));
  }
  // The list stays open, unshared, until the procedure returns.
  platform::ListFileReader list("filelist.txt");
  int count = 0;
  SpaceNeeded needed;
  if (const auto space = g_fileSystem.GetFolderSpace(g_targetDir)) {
    needed.block_size = space->block_size;
  }
  if (!RunListPass(view, list, count, needed)) return;
  if (g_totalBytes == 0) return FailWithId(view, IDS_NO_FILES);
  if (!PassFreeSpaceTest(view, needed)) return;

  // Only the last level is created; one that exists already is used as it is.
  // A folder whose name the viewer could not open (too long, or with no spelling on the
  // host) is not made, as the viewer's own platform would not make it.
  g_fileSystem.MakeDirectory(g_targetDir);
  if (!g_fileSystem.IsDirectory(g_targetDir)) {
    NoteWhyItNamesNothing(view, g_targetDir);
    return FailWithText(view, FormatString(IDS_CANNOT_CREATE_DIR, {g_targetDir}));
  }
  {
    // Every file of the collection is reached through one descriptor of its folder: a
    // folder swapped for a link during the copy cannot send a file elsewhere. A folder
    // reached through a link that leaves its drive is one the setup cannot use.
    platform::FileErrorKind why = platform::FileErrorKind::kGeneric;
    const HeldCollectionFolder held(&why);
    if (!held) {
      view.WriteNote(g_targetDir + " cannot be opened: " + platform::DescribeFileErrorKind(why) +
                     (why == platform::FileErrorKind::kAccessDenied
                          ? " (a symbolic link on the way leads out of its drive)"
                          : ""));
      return FailWithText(view, FormatString(IDS_CANNOT_CREATE_DIR, {g_targetDir}));
    }
    if (!RunCopyPass(view, count)) return;
    // On disk before the profile names them.
    g_fileSystem.FlushHeldFolder();
    // The files went into the folder held; a name that leads elsewhere now must not be
    // registered: the viewer would read what lies there.
    if (!g_fileSystem.HeldFolderInPlace()) {
      view.WriteNote(g_targetDir + " was moved or replaced during the copy; nothing registered");
      throw platform::FileError(platform::FileErrorKind::kAccessDenied,
                                g_fileSystem.GetHeldFolder()->full_name(), EACCES);
    }
  }

  {
    // A signal waits until the profile is whole again, and then ends the setup; while
    // the registration waits for another setup's lock nothing is written yet, so there
    // a signal ends it at once.
    const platform::InterruptCatcher holdSignals;
    RegistrationHooks hooks;
    hooks.note = [&view](const std::string& text) { view.WriteNote(text); };
    // The window is answered here too, and may ask for a stop.
    hooks.while_waiting = [&view] {
      const int signal = platform::CaughtInterrupt();
      if (signal == 0) return;
      const std::string notRegistered =
          " while waiting for another setup: the collection is installed but not "
          "registered; run the setup again to register it";
      if (signal == platform::kStopRequested) throw InstallationStopped("stopped" + notRegistered);
      view.WriteNote("interrupted" + notRegistered);
      platform::EndBySignal(signal);
    };
    // A collection registered already is installed all the same.
    RegisterCollection(g_targetDir + "pics.aur", hooks);
  }
  view.SetStatusText(LoadString(IDS_LAUNCHING));
  // A launcher that does not start gets no box and changes no status (the files are
  // in place), only a line for the user at the terminal.
  if (std::string reason; !platform::StartProgram(launcher, &reason)) {
    view.WriteNote("cannot start " + launcher + ": " + reason);
  }
  platform::SleepMilliseconds(kLaunchPauseMs);
  view.OnOK();
}
