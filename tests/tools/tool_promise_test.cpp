// The promise every tool and script keeps, as one table of trials a user
// might make.
// Each row is a command line (a program, its arguments, the folder within
// the user's folder to run it in), what the run must end with (its exit
// status, a fragment of what it says) and the files it may write: every
// other file in the user's folder must be as it was, byte for byte and
// mode for mode, and nothing may appear there (no temporary file).
//
// Every row also checks what every run promises: what it says on standard
// error holds no raw control byte (a file name or a file's bytes are shown
// escaped), and a run that succeeds says nothing there.
//
// The user's folder (prepareUsersFolder) holds sources, images, pictures, a
// sound file, outputs of earlier runs ("old.*"), read-only files ("ro.*",
// 0444) and an empty folder. A row may need more of the machine; without
// it the row is skipped, saying why:
// - kXServer: an X server to show the editor on (tools/run_tests.sh starts
//   one);
// - kFullDisk: the user's folder on a full file system: a 256 KiB tmpfs,
//   filled up, which only root may mount (in a mount namespace of the test's
//   own, gone when the test ends);
// - kUnprivilegedUser: a user who may not write the read-only files, which
//   root may: run as root, the row's program runs as "nobody".
//
// The generic rules behind the rows: tools/common (ToolMain.h,
// ToolMessages.h, OutputFile.h, TemporaryFiles.h).

#include "CommandTest.h"
#include "EmbeddedPrograms.h"
#include "FolderSnapshot.h"
#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kFxasm = FXASM_PATH;
const std::string kFxdis = FXDIS_PATH;
const std::string kFxembed = FXEMBED_PATH;
const std::string kFxtranslate = FXTRANSLATE_PATH;
const std::string kEmbedImages = EMBED_IMAGES_PATH;
const std::string kFxrender = FXRENDER_PATH;
const std::string kContactSheet = CONTACT_SHEET_PATH;
const std::string kPanelScreenshot = PANEL_SCREENSHOT_PATH;
const std::string kBundle = FXCORE_BUNDLE_PATH; // the build's own, only ever read
const std::string kSourceDir = FXCORE_SOURCE_DIR;

// Stands for the user's folder in a row's environment.
const std::string kFolderMark = "{folder}";
// Where the test finds its commands.
const std::string kSystemPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";

// What a row needs of the machine.
enum Needs : unsigned { kNothing = 0, kXServer = 1, kFullDisk = 2, kUnprivilegedUser = 4 };

// The exit status of a run that a signal ended, as a shell gives it.
constexpr int killedBy(int signal) { return 128 + signal; }

struct Row {
    std::string name; // the test's name: letters, digits and underscores
    std::string program;
    std::vector<std::string> args;
    std::string runIn = ".";  // within the user's folder
    std::string prepare = ""; // a shell command run in the user's folder before the trial
    // Set, or unset; "{folder}" in a value stands for the user's folder.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment = {};
    unsigned needs = kNothing;
    int interruptWith = 0;                 // a signal sent once the run has begun writing its output
    int status = 0;                        // the exit status, or killedBy(signal)
    std::string says = "";                 // a fragment of standard output when status is 0, else of standard error
    std::vector<std::string> changes = {}; // what the run writes, within the user's folder
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// contact_sheet's sheet names, without drawing them into the user's folder
// (they would not fit on the full file system): the user's own pictures of
// those names in "sheets".
std::string usersSheets() {
    return "mkdir sheets && d=$(mktemp -d) && " + kContactSheet +
           " \"$d\" >/dev/null && for f in \"$d\"/*.png; do echo \"the user's picture\" >\"sheets/${f##*/}\"; done && "
           "rm -rf \"$d\"";
}

// The rows for what every tool does with --help, -h, no arguments and an
// option it does not take.
void addCommandLineRows(std::vector<Row>& rows, const char* tool, const std::string& program) {
    const auto name = [&](const char* trial) { return std::string(tool) + "_" + trial; };
    rows.push_back(
        {.name = name("help"), .program = program, .args = {"--help"}, .says = "usage: " + std::string(tool)});
    rows.push_back({.name = name("h"), .program = program, .args = {"-h"}, .says = "usage: " + std::string(tool)});
    rows.push_back({.name = name("no_arguments"),
                    .program = program,
                    .args = {},
                    .status = 2,
                    .says = "usage: " + std::string(tool)});
    rows.push_back({.name = name("unknown_option"),
                    .program = program,
                    .args = {"--bogus"},
                    .status = 2,
                    .says = std::string(tool) + ": unknown option '--bogus'\nusage: " + tool});
}

// The scripts run from a copy of the project's tools/ in the user's folder
// ("proj/tools/"): a script works from the project's root (its own folder's
// parent), so a trial that wrongly wrote there would show in the snapshot.
const std::string kCopyScripts = "mkdir -p proj/tools proj/cmake && cp '" + kSourceDir + "'/tools/*.sh '" + kSourceDir +
                                 "/tools/draw_panel_images.py' proj/tools/ && cp '" + kSourceDir +
                                 "/cmake/vstgui-source.env' proj/cmake/";
const std::string kCopyPictures =
    kCopyScripts + " && mkdir -p proj/resources && cp -r '" + kSourceDir + "/resources/images' proj/resources/";
// Stand-ins for the commands screenshot_panel.sh runs, in proj/stubs: cmake
// that builds nothing, xvfb-run that writes a PNG signature at its last
// argument (the picture's path) and prints that path.
const std::string kScreenshotStubs =
    R"(mkdir proj/stubs && cat >proj/stubs/cmake <<'CMAKE' && cat >proj/stubs/xvfb-run <<'XVFB' && chmod +x proj/stubs/cmake proj/stubs/xvfb-run
#!/bin/sh
exit 0
CMAKE
#!/bin/sh
for a; do p=$a; done
printf '\211PNG\r\n\032\n' >"$p"
echo "$p"
XVFB
)";
const std::string kPython = "/usr/bin/python3";
const std::string kDrawPictures = "proj/tools/draw_panel_images.py";

// The scripts' rows: what each does with --help, -h and an argument it does
// not take, and the trials of their own arguments. None of them may start a
// build or change the system.
void addScriptRows(std::vector<Row>& rows) {
    const std::pair<const char*, const char*> scripts[] = {
        {"setup", "setup: unknown argument '--bogus'"},
        {"run_main", "run_main: unknown argument '--bogus'"},
        {"run_tests", "run_tests: unknown argument '--bogus'"},
        {"run_fuzz", "run_fuzz: no fuzz target called '--bogus'"},
        {"screenshot_panel", "screenshot_panel: unknown option '--bogus'"},
    };
    for (const auto& [script, refusal] : scripts) {
        const std::string program = std::string("proj/tools/") + script + ".sh";
        const std::string usage = std::string("usage: tools/") + script + ".sh";
        const auto name = [&](const char* trial) { return std::string(script) + "_sh_" + trial; };
        rows.push_back({.name = name("help"), .program = program, .args = {"--help"}, .prepare = kCopyScripts,
                        .says = usage});
        rows.push_back(
            {.name = name("h"), .program = program, .args = {"-h"}, .prepare = kCopyScripts, .says = usage});
        rows.push_back({.name = name("unknown_argument"),
                        .program = program,
                        .args = {"--bogus"},
                        .prepare = kCopyScripts,
                        .status = 2,
                        .says = refusal});
    }
    const std::vector<Row> trials = {
        {.name = "run_fuzz_sh_no_arguments",
         .program = "proj/tools/run_fuzz.sh",
         .args = {},
         .prepare = kCopyScripts,
         .status = 2,
         .says = "run_fuzz: no target named\nusage: tools/run_fuzz.sh"},
        {.name = "run_fuzz_sh_unknown_target",
         .program = "proj/tools/run_fuzz.sh",
         .args = {"nothere"},
         .prepare = kCopyScripts + " && mkdir -p proj/fuzz/corpus/load_from_text proj/fuzz/corpus/state_load",
         .status = 2,
         .says = "run_fuzz: no fuzz target called 'nothere' (the targets: load_from_text state_load)\n"},
        {.name = "run_fuzz_sh_seconds_not_a_number",
         .program = "proj/tools/run_fuzz.sh",
         .args = {"load_from_text", "abc"},
         .prepare = kCopyScripts + " && mkdir -p proj/fuzz/corpus/load_from_text",
         .status = 2,
         .says = "run_fuzz: 'abc' is not a number of seconds"},
        // The picture lands in the caller's folder, not the project's. The
        // script's build and its X server are stubs found first on PATH:
        // cmake does nothing, xvfb-run writes a PNG signature at the picture
        // path it is handed last and prints it, as panel_screenshot does.
        {.name = "screenshot_panel_sh_picture_in_callers_folder",
         .program = "../proj/tools/screenshot_panel.sh", // from adir
         .args = {"shot.png"},
         .runIn = "adir",
         .prepare = kCopyScripts + " && " + kScreenshotStubs,
         .environment = {{"PATH", kFolderMark + "/proj/stubs:" + kSystemPath}},
         .says = "/adir/shot.png\n",
         .changes = {"adir/shot.png"}},
        {.name = "screenshot_panel_sh_two_pictures",
         .program = "proj/tools/screenshot_panel.sh",
         .args = {"a.png", "b.png"},
         .prepare = kCopyScripts,
         .status = 2,
         .says = "screenshot_panel: one picture at most, not 2"},

        {.name = "draw_panel_images_help",
         .program = kPython,
         .args = {kDrawPictures, "--help"},
         .prepare = kCopyScripts,
         .says = "usage: draw_panel_images.py"},
        {.name = "draw_panel_images_h",
         .program = kPython,
         .args = {kDrawPictures, "-h"},
         .prepare = kCopyScripts,
         .says = "usage: draw_panel_images.py"},
        {.name = "draw_panel_images_unknown_option",
         .program = kPython,
         .args = {kDrawPictures, "--bogus"},
         .prepare = kCopyScripts,
         .status = 2,
         .says = "unrecognized arguments: --bogus"},
        {.name = "draw_panel_images_unknown_picture",
         .program = kPython,
         .args = {kDrawPictures, "--only", "toggle-up", "nonexistent"},
         .prepare = kCopyPictures,
         .status = 2,
         .says = "no picture called nonexistent (the pictures: "},
        // --check can fail: one byte added to a committed picture is named.
        {.name = "draw_panel_images_check_names_a_picture_that_differs",
         .program = kPython,
         .args = {kDrawPictures, "--check", "--only", "toggle-up"},
         .prepare = kCopyPictures + " && printf x >>proj/resources/images/toggle-up@2x.png",
         .status = 1,
         .says = "toggle-up@2x.png: differs from the redraw"},
        {.name = "draw_panel_images_redraws_what_it_is_asked_for",
         .program = kPython,
         .args = {kDrawPictures, "--only", "toggle-up"},
         .prepare = kCopyPictures + " && printf x >>proj/resources/images/toggle-up@2x.png",
         .says = "ok: drew 2 pictures",
         .changes = {"proj/resources/images/toggle-up@2x.png"}},
        {.name = "draw_panel_images_read_only_picture",
         .program = kPython,
         .args = {kDrawPictures, "--only", "toggle-up"},
         .prepare = kCopyPictures + " && chmod 0444 proj/resources/images/toggle-up.png",
         .needs = kUnprivilegedUser,
         .status = 1,
         .says = "toggle-up.png: permission denied (the file is read-only)"},
        // The pictures are written all or none: the second one read-only, or
        // a folder, leaves the first (one byte added, and anyone's to write)
        // as it was.
        {.name = "draw_panel_images_read_only_second_picture_leaves_the_first",
         .program = kPython,
         .args = {kDrawPictures, "--only", "toggle-up"},
         .prepare = kCopyPictures + " && printf x >>proj/resources/images/toggle-up.png && chmod 0666 "
                                    "proj/resources/images/toggle-up.png && chmod 0444 "
                                    "proj/resources/images/toggle-up@2x.png",
         .needs = kUnprivilegedUser,
         .status = 1,
         .says = "toggle-up@2x.png: permission denied (the file is read-only)"},
        {.name = "draw_panel_images_folder_in_place_of_second_picture_leaves_the_first",
         .program = kPython,
         .args = {kDrawPictures, "--only", "toggle-up"},
         .prepare = kCopyPictures + " && printf x >>proj/resources/images/toggle-up.png && rm "
                                    "proj/resources/images/toggle-up@2x.png && mkdir "
                                    "proj/resources/images/toggle-up@2x.png",
         .status = 1,
         .says = "toggle-up@2x.png: is a folder"},
        // A picture that is a link: the file it names is redrawn, the link stays.
        {.name = "draw_panel_images_follows_a_link",
         .program = kPython,
         .args = {kDrawPictures, "--only", "toggle-up"},
         .prepare = kCopyPictures + " && mv proj/resources/images/toggle-up.png mine.png && printf x >>mine.png && "
                                    "ln -s ../../../mine.png proj/resources/images/toggle-up.png",
         .says = "ok: drew 2 pictures",
         .changes = {"mine.png"}},
    };
    rows.insert(rows.end(), trials.begin(), trials.end());
}

std::vector<Row> makeRows() {
    std::vector<Row> rows;
    const std::pair<const char*, std::string> tools[] = {
        {"fxasm", kFxasm},
        {"fxdis", kFxdis},
        {"fxembed", kFxembed},
        {"fxtranslate", kFxtranslate},
        {"embed_images", kEmbedImages},
        {"fxrender", kFxrender},
        {"contact_sheet", kContactSheet},
        {"panel_screenshot", kPanelScreenshot},
    };
    for (const auto& [tool, program] : tools) addCommandLineRows(rows, tool, program);

    const std::vector<Row> trials = {
        // A bundle the run loads is never written over, nor a file that is no picture.
        {.name = "panel_screenshot_bundle_as_picture",
         .program = kPanelScreenshot,
         .args = {"b.clap", "b.clap"},
         .status = 2,
         .says = "its name must end in .png, not 'b.clap'"},
        {.name = "panel_screenshot_picture_linked_to_bundle",
         .program = kPanelScreenshot,
         .args = {"b.clap", "shot.png"},
         .prepare = "ln b.clap shot.png",
         .status = 2,
         .says = "panel_screenshot: the output would overwrite the input 'b.clap'"},
        {.name = "panel_screenshot_picture_over_a_sound",
         .program = kPanelScreenshot,
         .args = {kBundle, "guitar.wav"},
         .status = 2,
         .says = "its name must end in .png, not 'guitar.wav'"},
        {.name = "panel_screenshot_without_display",
         .program = kPanelScreenshot,
         .args = {kBundle, "shot.png"},
         .environment = {{"DISPLAY", std::nullopt}},
         .status = 1,
         .says = "DISPLAY is not set: there is no X server to show a window on (xvfb-run -a"},
        {.name = "panel_screenshot_unreachable_display",
         .program = kPanelScreenshot,
         .args = {kBundle, "shot.png"},
         .environment = {{"DISPLAY", ":65000"}},
         .status = 1,
         .says = "no X server can be reached at DISPLAY=:65000 (xvfb-run -a"},
        {.name = "panel_screenshot_folder_as_bundle",
         .program = kPanelScreenshot,
         .args = {"adir", "shot.png"},
         .status = 1,
         .says = "panel_screenshot: cannot load the bundle 'adir': it is a folder\n"},
        {.name = "panel_screenshot_missing_bundle",
         .program = kPanelScreenshot,
         .args = {"nofile.clap", "shot.png"},
         .status = 1,
         .says = "cannot load the bundle 'nofile.clap': No such file or directory"},
        {.name = "panel_screenshot_writes_picture_in_callers_folder",
         .program = kPanelScreenshot,
         .args = {kBundle, "shot.png"},
         .runIn = "adir",
         .needs = kXServer,
         .says = "shot.png\n",
         .changes = {"adir/shot.png"}},
        {.name = "panel_screenshot_replaces_old_picture",
         .program = kPanelScreenshot,
         .args = {kBundle, "old.png"},
         .needs = kXServer,
         .says = "old.png\n",
         .changes = {"old.png"}},
        {.name = "panel_screenshot_picture_in_missing_folder",
         .program = kPanelScreenshot,
         .args = {kBundle, "nofolder/shot.png"},
         .needs = kXServer,
         .status = 1,
         .says = "panel_screenshot: cannot write 'nofolder/shot.png': No such file or directory"},
        {.name = "panel_screenshot_full_disk",
         .program = kPanelScreenshot,
         .args = {kBundle, "old.png"},
         .needs = kXServer | kFullDisk,
         .status = 1,
         .says = "panel_screenshot: cannot write 'old.png': No space left on device"},
        {.name = "panel_screenshot_read_only_picture",
         .program = kPanelScreenshot,
         .args = {kBundle, "ro.png"},
         .needs = kUnprivilegedUser,
         .status = 2,
         .says = "panel_screenshot: cannot write 'ro.png': Permission denied"},

        // contact_sheet: the folder named, and the sheets written together or not at all.
        {.name = "contact_sheet_not_a_folder",
         .program = kContactSheet,
         .args = {"guitar.wav"},
         .status = 1,
         .says = "contact_sheet: 'guitar.wav' is not a folder"},
        {.name = "contact_sheet_missing_folder",
         .program = kContactSheet,
         .args = {"nofolder"},
         .status = 1,
         .says = "contact_sheet: cannot write into 'nofolder': No such file or directory"},
        {.name = "contact_sheet_full_disk",
         .program = kContactSheet,
         .args = {"sheets"},
         .prepare = usersSheets(),
         .needs = kFullDisk,
         .status = 1,
         .says = ".png': No space left on device"},
        {.name = "contact_sheet_read_only_sheet",
         .program = kContactSheet,
         .args = {"sheets"},
         .prepare = usersSheets() + " && chmod 444 sheets/*.png && chmod 777 sheets",
         .needs = kUnprivilegedUser,
         .status = 1,
         .says = ".png': Permission denied"},

        // fxasm: a binary source shows its bytes escaped.
        {.name = "fxasm_binary_source",
         .program = kFxasm,
         .args = {"binary.fxasm", "-o", "out.hex"},
         .status = 1,
         .says = "binary.fxasm:1: unknown operation 'AB\\x1b[31mC\\x00\\x01\\xff'"},
        {.name = "fxasm_read_only_output",
         .program = kFxasm,
         .args = {"k.fxasm", "-o", "ro.hex"},
         .needs = kUnprivilegedUser,
         .status = 2,
         .says = "fxasm: cannot write 'ro.hex': Permission denied"},
        {.name = "fxasm_full_disk",
         .program = kFxasm,
         .args = {"k.fxasm", "-o", "old.hex"},
         .needs = kFullDisk,
         .status = 2,
         .says = "fxasm: cannot write 'old.hex': No space left on device"},

        // fxdis: a file it cannot read, with the system's reason.
        {.name = "fxdis_missing_image",
         .program = kFxdis,
         .args = {"nofile.hex"},
         .status = 1,
         .says = "fxdis: cannot read nofile.hex: No such file or directory"},
        {.name = "fxdis_folder",
         .program = kFxdis,
         .args = {"adir"},
         .status = 1,
         .says = "fxdis: cannot read adir: it is a folder"},
        {.name = "fxdis_text_as_image",
         .program = kFxdis,
         .args = {"text.hex"},
         .status = 1,
         .says = "fxdis: text.hex: Line 1: record does not start with ':'"},

        // fxembed: an image is what the loader loads; a name is given once.
        {.name = "fxembed_text_as_image",
         .program = kFxembed,
         .args = {"out.cpp", "p", "text.hex", "p.names"},
         .status = 1,
         .says = "fxembed: text.hex is no program image: Line 1: record does not start with ':'"},
        {.name = "fxembed_name_twice",
         .program = kFxembed,
         .args = {"out.cpp", "p", "p.hex", "p.names", "p", "p.hex", "p.names"},
         .status = 1,
         .says = "fxembed: the program name 'p' is given twice"},
        {.name = "fxembed_read_only_output",
         .program = kFxembed,
         .args = {"ro.cpp", "p", "p.hex", "p.names"},
         .needs = kUnprivilegedUser,
         .status = 2,
         .says = "fxembed: cannot write 'ro.cpp': Permission denied"},
        {.name = "fxembed_full_disk",
         .program = kFxembed,
         .args = {"old.cpp", "p", "p.hex", "p.names"},
         .needs = kFullDisk,
         .status = 1,
         .says = "fxembed: cannot write 'old.cpp': No space left on device"},

        // fxtranslate
        {.name = "fxtranslate_missing_image",
         .program = kFxtranslate,
         .args = {"out.cpp", "p", "nofile.hex"},
         .status = 1,
         .says = "fxtranslate: cannot read nofile.hex: No such file or directory"},
        {.name = "fxtranslate_read_only_output",
         .program = kFxtranslate,
         .args = {"ro.cpp", "p", "p.hex"},
         .needs = kUnprivilegedUser,
         .status = 2,
         .says = "fxtranslate: cannot write 'ro.cpp': Permission denied"},
        {.name = "fxtranslate_full_disk",
         .program = kFxtranslate,
         .args = {"old.cpp", "p", "p.hex"},
         .needs = kFullDisk,
         .status = 1,
         .says = "fxtranslate: cannot write 'old.cpp': No space left on device"},

        // embed_images: a picture is a PNG file that decodes.
        {.name = "embed_images_text_as_picture",
         .program = kEmbedImages,
         .args = {"out.cpp", "knob.png", "fake.png"},
         .status = 1,
         .says = "embed_images: fake.png is no PNG picture"},
        {.name = "embed_images_picture_cut_short",
         .program = kEmbedImages,
         .args = {"out.cpp", "cut.png"},
         .status = 1,
         .says = "embed_images: cut.png is a PNG file that does not decode"},
        {.name = "embed_images_read_only_output",
         .program = kEmbedImages,
         .args = {"ro.cpp", "knob.png"},
         .needs = kUnprivilegedUser,
         .status = 2,
         .says = "embed_images: cannot write 'ro.cpp': Permission denied"},
        {.name = "embed_images_full_disk",
         .program = kEmbedImages,
         .args = {"old.cpp", "knob.png"},
         .needs = kFullDisk,
         .status = 1,
         .says = "embed_images: cannot write 'old.cpp': No space left on device"},

        // fxrender: inputs named with what is wrong with them, in its own words;
        // the output's extension names its format.
        {.name = "fxrender_folder_as_input",
         .program = kFxrender,
         .args = {"adir", "-o", "out.wav"},
         .status = 1,
         .says = "fxrender: cannot read 'adir': it is a folder\n"},
        {.name = "fxrender_missing_input",
         .program = kFxrender,
         .args = {"nofile.wav", "-o", "out.wav"},
         .status = 1,
         .says = "fxrender: cannot read 'nofile.wav': No such file or directory\n"},
        {.name = "fxrender_text_as_input",
         .program = kFxrender,
         .args = {"text.hex", "-o", "out.wav"},
         .status = 1,
         .says = "fxrender: cannot read 'text.hex': it is not a sound file"},
        {.name = "fxrender_folder_as_plugin",
         .program = kFxrender,
         .args = {"--plugin", "adir", "-o", "out.wav"},
         .status = 1,
         .says = "fxrender: cannot load the plug-in bundle 'adir': it is a folder\n"},
        {.name = "fxrender_text_as_plugin",
         .program = kFxrender,
         .args = {"--plugin", "text.hex", "-o", "out.wav"},
         .status = 1,
         .says = "fxrender: cannot load the plug-in bundle 'text.hex': file too short\n"},
        {.name = "fxrender_flac_in_callers_folder",
         .program = kFxrender,
         .args = {"../guitar.wav", "-o", "take.flac", "--tail", "0"},
         .runIn = "adir",
         .says = "take.flac: SHIMMER, 0.10 s at 8000 Hz, stereo 24-bit FLAC",
         .changes = {"adir/take.flac"}},
        {.name = "fxrender_unknown_extension",
         .program = kFxrender,
         .args = {"guitar.wav", "-o", "take.mp4"},
         .status = 2,
         .says = "fxrender: cannot write 'take.mp4': .mp4 names no sound file format fxrender writes"},
        {.name = "fxrender_read_only_output",
         .program = kFxrender,
         .args = {"guitar.wav", "-o", "ro.wav", "--tail", "0"},
         .needs = kUnprivilegedUser,
         .status = 2,
         .says = "fxrender: cannot write 'ro.wav': Permission denied"},
        {.name = "fxrender_full_disk",
         .program = kFxrender,
         .args = {"guitar.wav", "-o", "old.wav", "--tail", "0"},
         .needs = kFullDisk,
         .status = 1,
         .says = "fxrender: cannot write 'old.wav': No space left on device"},
        // Ten minutes of tail: long enough to be stopped part-way.
        {.name = "fxrender_interrupted",
         .program = kFxrender,
         .args = {"-o", "old.wav", "--tail", "600", "--format", "pcm24"},
         .interruptWith = SIGINT,
         .status = killedBy(SIGINT)},
        {.name = "fxrender_terminated",
         .program = kFxrender,
         .args = {"-o", "old.wav", "--tail", "600", "--format", "pcm24"},
         .interruptWith = SIGTERM,
         .status = killedBy(SIGTERM)},
    };
    rows.insert(rows.end(), trials.begin(), trials.end());
    addScriptRows(rows);
    return rows;
}

const std::vector<Row>& rows() {
    static const std::vector<Row> s_rows = makeRows();
    return s_rows;
}

// Why no X server can be reached at $DISPLAY; empty when one can (its
// socket is there).
std::string xServerProblem() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "no X server (DISPLAY is not set); tools/run_tests.sh starts one";
    const std::string name = display;
    if (name[0] != ':') return {}; // host:N, taken as reachable
    const std::string socket = "/tmp/.X11-unix/X" + name.substr(1, name.find('.') - 1);
    if (!fs::exists(socket)) return "no X server at DISPLAY=" + name + " (no " + socket + ")";
    return {};
}

constexpr const char* kNotRun = "the trial could not run: ";
constexpr uid_t kNobody = 65534;
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM, SIGXFSZ};

struct TrialRun {
    int status; // killedBy(signal) for a run a signal ended
    std::string out;
    std::string err;
};

// The size of the first hidden file the folder lists (the temporary file a
// run is writing); none when there is none.
std::optional<uintmax_t> hiddenFileSize(const std::string& folder) {
    std::error_code ignored;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ignored))
        if (e.path().filename().string()[0] == '.' && e.is_regular_file(ignored)) return e.file_size(ignored);
    return std::nullopt;
}

class ToolPromise : public fxtest::CommandTest, public testing::WithParamInterface<Row> {
protected:
    void TearDown() override {
        if (!m_mounted.empty()) ::umount2(m_mounted.c_str(), MNT_DETACH);
        fxtest::CommandTest::TearDown();
    }

    // The user's folder, on a 256 KiB tmpfs of its own; false with the
    // reason when it cannot be made here.
    bool mountSmallFileSystem(const std::string& folder, std::string& why) {
        if (::geteuid() != 0) {
            why = "a full file system needs a small tmpfs, which only root may mount (the test runs as root in CI)";
            return false;
        }
        // A mount namespace of this test process's own, its mounts private so
        // that the tmpfs stays in it: the mount goes when the process ends.
        // In a chroot, "/" is no mount point and cannot be made private.
        static const std::string s_namespaceProblem = [] {
            if (::unshare(CLONE_NEWNS) != 0) return std::string("cannot make a mount namespace: ") + std::strerror(errno);
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("cannot make the mounts private (\"/\" is no mount point in a chroot): ") +
                       std::strerror(errno);
            return std::string();
        }();
        if (!s_namespaceProblem.empty()) {
            why = s_namespaceProblem;
            return false;
        }
        if (::mount("fxcore-full-disk", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0) {
            why = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
            return false;
        }
        m_mounted = folder;
        return true;
    }

    // The files and folders a user has at hand when trying the tools.
    void prepareUsersFolder(const std::string& folder, bool withBundleCopy) {
        using fxtest::writeText;
        const std::string at = folder + "/";
        writeText(at + "k.fxasm", "LDSF R2, IN0\n.include \"frame.fxinc\"\n");
        writeText(at + "frame.fxinc", "STSF R2, OUT0\n");
        // Bytes that would steer a terminal: ESC [ 31 m (red), NUL, BEL, CSI.
        constexpr char kBinary[] = "AB\x1b[31mC\x00\x01\xff\n\x07\x9b"
                                   "2J\n";
        writeText(at + "binary.fxasm", std::string(kBinary, sizeof kBinary - 1));
        writeText(at + "p.hex", fxcoreplug::kEmbeddedPrograms[0].hexText);
        writeText(at + "p.names", fxcoreplug::kEmbeddedPrograms[0].controlNamesText);
        writeText(at + "text.hex", "hello, this is no program image\n");
        fs::copy_file(FXCORE_PICTURE_PATH, at + "knob.png");
        const std::string picture = fxtest::readText(FXCORE_PICTURE_PATH);
        writeText(at + "cut.png", picture.substr(0, picture.size() / 2));
        writeText(at + "fake.png", "this is no picture\n");
        fxtest::writeSines(at + "guitar.wav", 8000, 1, 0.1);
        for (const char* name : {"old.hex", "old.cpp", "old.wav", "old.png"})
            writeText(at + name, std::string("the user's earlier ") + name + "\n");
        for (const char* name : {"ro.hex", "ro.cpp", "ro.wav", "ro.png"}) {
            writeText(at + name, "the user's read-only file\n");
            fs::permissions(at + name, fs::perms(0444));
        }
        fs::create_directory(at + "adir");
        if (withBundleCopy) fs::copy_file(kBundle, at + "b.clap");
    }

    // Fills the file system of the folder to the last byte.
    static void fillUp(const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {}
        while (::write(fd, block.data(), 1) > 0) {}
        const int full = errno;
        ::close(fd);
        ASSERT_EQ(full, ENOSPC);
    }

    // Runs the row's command line in `folder` with its environment, as
    // "nobody" when asked; interrupted when the row says so. Gives up (and
    // kills the run) after five minutes.
    TrialRun run(const Row& row, const std::string& folder, bool asNobody) {
        const std::string outFile = scratchPath("stdout.txt"), errFile = scratchPath("stderr.txt");
        const pid_t pid = ::fork();
        if (pid == 0) runChild(row, folder, asNobody, outFile, errFile);

        const auto start = std::chrono::steady_clock::now();
        bool interrupted = row.interruptWith == 0;
        int waitStatus = 0;
        for (;;) {
            const pid_t done = ::waitpid(pid, &waitStatus, WNOHANG);
            if (done == pid) break;
            const auto elapsed = std::chrono::steady_clock::now() - start;
            // Interrupted once its temporary file holds a good part of a
            // second of sound, or after a minute in any case.
            if (!interrupted && (hiddenFileSize(folder).value_or(0) > 256 * 1024 || elapsed > 60s)) {
                ::kill(pid, row.interruptWith);
                interrupted = true;
            }
            if (elapsed > 300s) {
                ADD_FAILURE() << "the trial ran for more than five minutes";
                ::kill(pid, SIGKILL);
            }
            std::this_thread::sleep_for(5ms);
        }
        const int status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : killedBy(WTERMSIG(waitStatus));
        return {status, fxtest::readText(outFile), fxtest::readText(errFile)};
    }

private:
    [[noreturn]] static void runChild(const Row& row, const std::string& folder, bool asNobody,
                                      const std::string& outFile, const std::string& errFile) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        // The signals as a user's shell leaves them: default, none blocked.
        for (const int signal : kEndingSignals) std::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const auto& [name, value] : row.environment) {
            if (!value) {
                ::unsetenv(name.c_str());
                continue;
            }
            std::string text = *value;
            for (size_t at; (at = text.find(kFolderMark)) != std::string::npos;)
                text.replace(at, kFolderMark.size(), folder);
            ::setenv(name.c_str(), text.c_str(), 1);
        }
        std::vector<char*> argv = {const_cast<char*>(row.program.c_str())};
        for (const std::string& arg : row.args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const char* failed = nullptr;
        if (::chdir((folder + "/" + row.runIn).c_str()) != 0) failed = "chdir";
        if (!failed && asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            failed = "becoming nobody";
        if (!failed) {
            ::execv(row.program.c_str(), argv.data());
            failed = asNobody && errno == EACCES ? "exec as nobody, who may not reach the program (a folder on its "
                                                   "path is closed to other users)"
                                                 : "exec";
        }
        ::dprintf(2, "%s%s: %s\n", kNotRun, failed, std::strerror(errno));
        ::_exit(127);
    }

    std::string m_mounted;
};

// How a file of the kind its name ends in starts, for the kinds the rows
// write; empty for another.
std::string_view signatureOf(const std::string& path) {
    static constexpr std::pair<std::string_view, std::string_view> kSignatures[] = {
        {".png", std::string_view("\x89PNG\r\n\x1a\n", 8)},
        {".flac", "fLaC"},
        {".wav", "RIFF"},
    };
    for (const auto& [extension, signature] : kSignatures)
        if (path.size() >= extension.size() &&
            path.compare(path.size() - extension.size(), extension.size(), extension) == 0)
            return signature;
    return {};
}

bool mentions(const Row& row, const std::string& word) {
    for (const std::string& arg : row.args)
        if (arg == word) return true;
    return row.prepare.find(word) != std::string::npos;
}

TEST_P(ToolPromise, Keeps) {
    const Row& row = GetParam();
    if (row.needs & kXServer)
        if (const std::string why = xServerProblem(); !why.empty()) GTEST_SKIP() << why;
    const std::string folder = scratchFolder();
    if (row.needs & kFullDisk) {
        std::string why;
        if (!mountSmallFileSystem(folder, why)) GTEST_SKIP() << why;
    }
    prepareUsersFolder(folder, mentions(row, "b.clap"));
    if (!row.prepare.empty()) {
        const fxtest::CommandOutcome prepared = runCommand("cd " + folder + " && " + row.prepare);
        ASSERT_EQ(prepared.status, 0) << row.prepare << ": " << prepared.err;
    }
    const bool asNobody = (row.needs & kUnprivilegedUser) && ::geteuid() == 0;
    // A folder that anyone may write: only the files' own permissions keep
    // the user from replacing them.
    if (asNobody) fs::permissions(folder, fs::perms::all);
    if (row.needs & kFullDisk) {
        ASSERT_NO_FATAL_FAILURE(fillUp(folder + "/filler"));
    }

    fxtest::Snapshot before = fxtest::snapshot(folder);
    // What each file the run is to write held, where there was one.
    std::vector<std::optional<std::string>> earlier;
    for (const std::string& change : row.changes)
        earlier.push_back(fs::is_regular_file(folder + "/" + change)
                              ? std::optional<std::string>(fxtest::readText(folder + "/" + change))
                              : std::nullopt);
    const TrialRun r = run(row, folder, asNobody);
    if (r.status == 127 && r.err.rfind(kNotRun, 0) == 0) GTEST_SKIP() << r.err;

    EXPECT_EQ(r.status, row.status) << "standard error: " << r.err;
    const std::string& said = row.status == 0 ? r.out : r.err;
    EXPECT_NE(said.find(row.says), std::string::npos) << "expected: " << row.says << "\nsaid: " << said;
    if (row.status == 0) {
        EXPECT_EQ(r.err, "");
    }
    const bool rawControlByte = std::any_of(r.err.begin(), r.err.end(), [](char c) {
        return c != '\n' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F);
    });
    EXPECT_FALSE(rawControlByte) << r.err;

    fxtest::Snapshot after = fxtest::snapshot(folder);
    for (size_t i = 0; i < row.changes.size(); ++i) {
        const std::string& change = row.changes[i];
        EXPECT_EQ(after.erase(change), 1u) << change << " was not written";
        before.erase(change);
        const std::string now = fxtest::readText(folder + "/" + change);
        if (earlier[i]) {
            EXPECT_NE(now, *earlier[i]) << change << " holds what it held before: nothing was written";
        }
        if (const std::string_view signature = signatureOf(change); !signature.empty()) {
            EXPECT_EQ(now.substr(0, signature.size()), signature) << change << " does not start as its kind does";
        }
    }
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Table, ToolPromise, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

} // namespace
