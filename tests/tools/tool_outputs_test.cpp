// The rule every tool (fxasm, fxembed, fxtranslate, embed_images, fxrender)
// writes its files by, run as a user runs the tools: an output that is one of the run's
// inputs, however spelled, or a folder, is refused before anything is
// touched; a device or a pipe is written in place; a run that fails, at
// whatever point, leaves the folder as it found it. And every tool (fxdis and
// fxrender among them) reports a standard output it could not write.
//
// Each run works in a folder of its own and is checked against a snapshot of
// everything in it: nothing added, removed or changed but what the run was
// asked to write.

#include "CommandTest.h"
#include "EmbeddedPrograms.h"
#include "FolderSnapshot.h"
#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fxtest::CommandOutcome;
using fxtest::readText;
using fxtest::snapshot;
using fxtest::Snapshot;
using fxtest::writeText;

std::string withOutput(std::string command, const std::string& output) {
    const size_t at = command.find("{out}");
    return command.replace(at, 5, output);
}

// A command that finds a file size limit of 512 bytes (the shell's blocks),
// with writes beyond it failing ("File too large") instead of ending the
// process: a disk that fills up part-way through writing.
std::string withFileSizeLimit(const std::string& command) {
    return "(trap '' XFSZ; ulimit -f 1; exec " + command + ")";
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

const std::string kFxasmPath = FXASM_PATH;
const std::string kFxdisPath = FXDIS_PATH;
const std::string kFxembedPath = FXEMBED_PATH;
const std::string kFxtranslatePath = FXTRANSLATE_PATH;
const std::string kFxrenderPath = FXRENDER_PATH;
const std::string kEmbedImagesPath = EMBED_IMAGES_PATH;

// The tools as they write a file called {out}, run in the folder.
struct Writer {
    const char* tool;
    const char* label;
    std::string command;
};

const Writer kFxasmImage{"fxasm", "fxasm -o", kFxasmPath + " k.fxasm -o {out}"};
const Writer kFxasmListing{"fxasm", "fxasm --listing", kFxasmPath + " k.fxasm -o k.hex --listing {out}"};
const Writer kFxasmLineMap{"fxasm", "fxasm --line-map", kFxasmPath + " k.fxasm -o k.hex --line-map {out}"};
const Writer kFxembedTable{"fxembed", "fxembed", kFxembedPath + " {out} prog p.hex p.names"};
const Writer kFxtranslateSource{"fxtranslate", "fxtranslate", kFxtranslatePath + " {out} prog p.hex"};
const Writer kFxrenderWav{"fxrender", "fxrender", kFxrenderPath + " in.wav -o {out} --tail 0"};
const Writer kEmbedImagesTable{"embed_images", "embed_images", kEmbedImagesPath + " {out} knob.png"};

class ToolOutputs : public fxtest::CommandTest {
protected:
    // A folder with the inputs of every writer: a source that includes
    // another file, an image and a names text, a short sound file, a picture
    // of the panel's; and an empty folder "sub".
    std::string preparedFolder() {
        const std::string folder = scratchFolder();
        writeText(folder + "/k.fxasm", "LDSF R2, IN0\n.include \"frame.fxinc\"\n");
        writeText(folder + "/frame.fxinc", "STSF R2, OUT0\n");
        writeText(folder + "/bad.fxasm", "ABS R0\nFOO R1\n");
        writeText(folder + "/p.hex", fxcoreplug::kEmbeddedPrograms[0].hexText);
        writeText(folder + "/p.names", fxcoreplug::kEmbeddedPrograms[0].controlNamesText);
        writeText(folder + "/bad.names", "NAME x\r\n");
        fxtest::writeSines(folder + "/in.wav", 8000, 1, 0.1);
        fs::copy_file(FXCORE_PICTURE_PATH, folder + "/knob.png");
        fs::create_directory(folder + "/sub");
        return folder;
    }

    CommandOutcome runIn(const std::string& folder, const std::string& command) {
        return runCommand("cd " + folder + " && " + command);
    }

    // What the writer puts in a new file.
    std::string writtenBy(const Writer& writer) {
        const std::string folder = preparedFolder();
        const CommandOutcome r = runIn(folder, withOutput(writer.command, "reference"));
        EXPECT_EQ(r.status, 0) << writer.label << ": " << r.err;
        std::string bytes = readText(folder + "/reference");
        EXPECT_FALSE(bytes.empty()) << writer.label;
        fs::remove_all(folder);
        return bytes;
    }
};

// An output that is the same file as one of the run's inputs, by any name,
// is refused before anything is written: fxasm's source, a file it
// includes, fxembed's texts, the plug-in fxrender plays through.
TEST_F(ToolOutputs, AnOutputThatIsAnInputIsRefusedHoweverItIsNamed) {
    struct Case {
        const char* label;
        const Writer& writer;
        std::string options;      // after the writer's own
        std::string input;        // in the folder
        std::string inputAsNamed; // in the message
    };
    const Case cases[] = {
        {"over its source", kFxasmImage, "", "k.fxasm", "k.fxasm"},
        {"over its source", kFxasmListing, "", "k.fxasm", "k.fxasm"},
        {"over an included file", kFxasmLineMap, "", "frame.fxinc", "frame.fxinc"},
        {"over an included file", kFxasmImage, "", "frame.fxinc", "frame.fxinc"},
        {"over the image", kFxembedTable, "", "p.hex", "p.hex"},
        {"over the names", kFxembedTable, "", "p.names", "p.names"},
        {"over the image it translates", kFxtranslateSource, "", "p.hex", "p.hex"},
        {"over the plug-in", kFxrenderWav, " --plugin ./pedal.clap", "pedal.clap", "./pedal.clap"},
        {"over a picture", kEmbedImagesTable, "", "knob.png", "knob.png"},
    };
    for (const Case& c : cases) {
        for (const std::string spelling : {"as given", "./", "sub/../", "a symbolic link", "a hard link"}) {
            SCOPED_TRACE(std::string(c.writer.label) + " " + c.label + ", " + spelling);
            const std::string folder = preparedFolder();
            fs::copy_file(FXCORE_BUNDLE_PATH, folder + "/pedal.clap");
            fs::create_symlink(c.input, folder + "/link");
            fs::create_hard_link(folder + "/" + c.input, folder + "/hard");
            const std::string output = spelling == "as given"          ? c.input
                                       : spelling == "a symbolic link" ? "link"
                                       : spelling == "a hard link"     ? "hard"
                                                                       : spelling + c.input;
            const Snapshot before = snapshot(folder);
            const CommandOutcome r = runIn(folder, withOutput(c.writer.command + c.options, output));
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err,
                      std::string(c.writer.tool) + ": the output would overwrite the input '" + c.inputAsNamed + "'\n");
            EXPECT_EQ(snapshot(folder), before);
        }
    }
}

// fxasm's image and listing named as one file, however spelled, new or
// there already: refused, nothing written.
TEST_F(ToolOutputs, TwoOutputsThatAreOneFileAreRefused) {
    for (const std::string listing : {"out.hex", "./out.hex", "sub/../out.hex"}) {
        for (const bool exists : {false, true}) {
            SCOPED_TRACE(listing + (exists ? ", there already" : ", new"));
            const std::string folder = preparedFolder();
            if (exists) writeText(folder + "/out.hex", "the user's own\n");
            const Snapshot before = snapshot(folder);
            const CommandOutcome r = runIn(folder, kFxasmPath + " k.fxasm -o out.hex --listing " + listing);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, "fxasm: the outputs 'out.hex' and '" + listing + "' are the same file\n");
            EXPECT_EQ(snapshot(folder), before);
        }
    }
}

TEST_F(ToolOutputs, AnOutputThatIsAFolderIsRefused) {
    for (const Writer& writer : {kFxasmImage, kFxasmListing, kFxasmLineMap, kFxembedTable, kFxtranslateSource,
                                 kEmbedImagesTable, kFxrenderWav}) {
        SCOPED_TRACE(writer.label);
        const std::string folder = preparedFolder();
        const Snapshot before = snapshot(folder);
        const CommandOutcome r = runIn(folder, withOutput(writer.command, "sub"));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string(writer.tool) + ": the output 'sub' is a folder\n");
        EXPECT_EQ(snapshot(folder), before); // the empty folder is still there
    }
}

// A device or a pipe at the output's path is written in place: a link to
// /dev/null stays a link to /dev/null, a pipe stays a pipe and its reader
// gets the bytes a new file would hold (fxrender's sound: a stream of it).
TEST_F(ToolOutputs, AnOutputThatIsNoRegularFileIsWrittenInPlace) {
    for (const Writer& writer : {kFxasmImage, kFxasmListing, kFxembedTable, kFxtranslateSource, kEmbedImagesTable}) {
        SCOPED_TRACE(writer.label);
        const std::string bytes = writtenBy(writer);
        const std::string folder = preparedFolder();
        fs::create_symlink("/dev/null", folder + "/null");
        ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
        const Snapshot before = snapshot(folder);

        CommandOutcome r = runIn(folder, withOutput(writer.command, "null"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        Snapshot after = snapshot(folder);
        after.erase("k.hex"); // the listing's run writes the image too
        EXPECT_EQ(after, before);
        EXPECT_TRUE(fs::is_character_file("/dev/null"));

        // The pipe's reader gives up after 20 s when no writer comes.
        const std::string received = scratchPath("received");
        r = runIn(folder, "(timeout 20 cat pipe >" + received + " & " + withOutput(writer.command, "pipe") +
                              "; s=$?; wait; exit $s)");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readText(received), bytes);
        after = snapshot(folder);
        after.erase("k.hex");
        EXPECT_EQ(after, before);
    }

    // fxrender's sound: a pipe gets a stream in a format that can be
    // streamed (AU, whose header leaves the length open), the same sound a
    // file gets; a format that cannot be streamed (WAV) is refused before
    // any sound; a device takes any format, and a full one fails the run
    // with the system's reason.
    SCOPED_TRACE("fxrender");
    const std::string folder = preparedFolder();
    fs::create_symlink("/dev/null", folder + "/null.wav");
    fs::create_symlink("/dev/full", folder + "/full.mp3");
    ASSERT_EQ(mkfifo((folder + "/pipe.au").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
    const std::string render = kFxrenderPath + " in.wav --tail 0.05 -o ";
    // The same sound in a file, outside the folder.
    const std::string reference = scratchPath("reference.au");
    CommandOutcome r = runIn(folder, render + reference);
    ASSERT_EQ(r.status, 0) << r.err;
    const Snapshot before = snapshot(folder);

    // The pipe's reader gives up after 20 s when no writer comes.
    const std::string received = scratchPath("received.au");
    r = runIn(folder, "(timeout 20 cat pipe.au >" + received + " & " + render + "pipe.au; s=$?; wait; exit $s)");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string bytes = readText(received);
    const auto word = [&](size_t at) {
        uint32_t w = 0;
        for (size_t i = at; i < at + 4 && i < bytes.size(); ++i) w = w << 8 | static_cast<unsigned char>(bytes[i]);
        return w;
    };
    // The header, big-endian words: the magic ".snd", the data's offset, its
    // length left open, 32-bit float samples (6), the rate, the channels.
    EXPECT_EQ(bytes.substr(0, 4), ".snd");
    const uint32_t offset = word(4);
    EXPECT_GE(offset, 24u);
    EXPECT_EQ(word(8), 0xFFFFFFFFu);
    EXPECT_EQ(word(12), 6u);
    EXPECT_EQ(word(16), 8000u);
    EXPECT_EQ(word(20), 2u);
    // 0.1 s of input and 0.05 s of tail at 8000 Hz: 1200 frames of two
    // 4-byte samples.
    EXPECT_EQ(bytes.size(), offset + 1200u * 2 * 4);
    const fxtest::Sound streamed = fxtest::readSound(received);
    EXPECT_EQ(streamed.frames(), 1200u);
    EXPECT_EQ(streamed.samples, fxtest::readSound(reference).samples);
    EXPECT_EQ(snapshot(folder), before);

    const std::string nothing = scratchPath("nothing");
    r = runIn(folder, "(timeout 20 cat pipe >" + nothing + " & " + render + "pipe; s=$?; wait; exit $s)");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fxrender: cannot write 'pipe': a WAV file cannot be streamed to a pipe, only written to a file; "
                     "a .au, .flac or .ogg file can be streamed\n");
    EXPECT_EQ(readText(nothing), "");
    EXPECT_EQ(snapshot(folder), before);

    r = runIn(folder, render + "null.wav");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r = runIn(folder, render + "full.mp3");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fxrender: cannot write 'full.mp3': No space left on device\n");
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The temporary file is the run's own: a user's file called like the output
// with ".tmp" added is never touched, and a run that succeeds leaves the
// output and nothing else (its temporary file has become the output).
TEST_F(ToolOutputs, AUsersTmpFileSurvives) {
    for (const Writer& writer :
         {kFxasmImage, kFxasmListing, kFxembedTable, kFxtranslateSource, kEmbedImagesTable, kFxrenderWav}) {
        SCOPED_TRACE(writer.label);
        const bool isWav = std::string(writer.tool) == "fxrender"; // its header holds the time it was written
        const std::string bytes = isWav ? "" : writtenBy(writer);
        const std::string folder = preparedFolder();
        writeText(folder + "/out.tmp", "the user's own file\n");
        const Snapshot before = snapshot(folder);
        const CommandOutcome r = runIn(folder, withOutput(writer.command, "out"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readText(folder + "/out.tmp"), "the user's own file\n");
        if (!isWav) {
            EXPECT_EQ(readText(folder + "/out"), bytes);
        }
        Snapshot after = snapshot(folder);
        EXPECT_EQ(after.erase("out"), 1u);
        after.erase("k.hex"); // the listing's run writes the image too
        EXPECT_EQ(after, before);
    }
}

// A run that fails, before writing or part-way through (the file size limit
// stands for a full disk), leaves what was at the output's path byte for
// byte, and no temporary file.
TEST_F(ToolOutputs, AFailingRunLeavesTheFolderAsItWas) {
    struct Case {
        const char* label;
        std::string command;
        int status;
        std::string error; // part of standard error
    };
    const Case cases[] = {
        {"fxasm, errors in the source", kFxasmPath + " bad.fxasm -o out", 1, "bad.fxasm:2: unknown operation 'FOO'\n"},
        {"fxasm, errors in the source, a listing", kFxasmPath + " bad.fxasm -o k.hex --listing out", 1,
         "; no output written\n"},
        {"fxasm, arguments swapped", kFxasmPath + " -o out missing.hex", 2, "fxasm: cannot read missing.hex: "},
        {"fxasm, the disk fills up", withFileSizeLimit(kFxasmPath + " k.fxasm -o out"), 2,
         "fxasm: cannot write 'out': File too large\n"},
        {"fxasm, errors in the source, output a link to /dev/null", kFxasmPath + " bad.fxasm -o null", 1,
         "; no output written\n"},
        {"fxembed, a text it cannot embed", kFxembedPath + " out prog p.hex bad.names", 1,
         "fxembed: bad.names holds a carriage return"},
        {"fxembed, the disk fills up", withFileSizeLimit(kFxembedPath + " out prog p.hex p.names"), 1,
         "fxembed: cannot write 'out': File too large\n"},
        {"fxrender, the disk fills up", withFileSizeLimit(kFxrenderPath + " in.wav -o out --tail 0"), 1,
         "fxrender: cannot write 'out': File too large\n"},
        {"embed_images, a picture that is a folder", kEmbedImagesPath + " out knob.png sub", 1,
         "embed_images: cannot read sub: it is a folder\n"},
        {"embed_images, the disk fills up", withFileSizeLimit(kEmbedImagesPath + " out knob.png"), 1,
         "embed_images: cannot write 'out': File too large\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = preparedFolder();
        writeText(folder + "/out", "the user's file\n");
        fs::create_symlink("/dev/null", folder + "/null");
        const Snapshot before = snapshot(folder);
        const CommandOutcome r = runIn(folder, c.command);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(folder), before);
        EXPECT_EQ(readText(folder + "/out"), "the user's file\n");
    }
}

// A new output gets the permissions a new file gets (0666 less the umask),
// not the temporary file's private ones; a replaced output keeps its own.
TEST_F(ToolOutputs, PermissionsOfNewAndReplacedOutputs) {
    for (const Writer& writer :
         {kFxasmImage, kFxasmListing, kFxembedTable, kFxtranslateSource, kEmbedImagesTable, kFxrenderWav}) {
        SCOPED_TRACE(writer.label);
        const std::string folder = preparedFolder();
        CommandOutcome r = runIn(folder, "umask 027 && " + withOutput(writer.command, "new"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(modeOf(folder + "/new"), 0640u);

        writeText(folder + "/old", "the user's file\n");
        fs::permissions(folder + "/old", fs::perms(0604));
        r = runIn(folder, "umask 027 && " + withOutput(writer.command, "old"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(modeOf(folder + "/old"), 0604u);
        // Replaced (a WAV file's header holds the time it was written: compare lengths).
        EXPECT_EQ(readText(folder + "/old").size(), readText(folder + "/new").size());
    }
}

// What a tool prints must reach its standard output: a full disk there is a
// failed run, said in one line.
TEST_F(ToolOutputs, AStandardOutputThatCannotBeWrittenFailsTheRun) {
    struct Case {
        const char* tool;
        std::string command;
        bool reasonKnown; // a short text fails at the final flush, which tells why
    };
    const Case cases[] = {
        {"fxdis", kFxasmPath + " k.fxasm -o tiny.hex && " + kFxdisPath + " tiny.hex", true},
        {"fxdis", kFxdisPath + " p.hex", false}, // fails while printing, its reason gone by the end
        {"fxrender", kFxrenderPath + " --help", true},
        {"fxrender", kFxrenderPath + " in.wav -o out.wav --tail 0", true}, // the summary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string folder = preparedFolder();
        const CommandOutcome r = runIn(folder, "((" + c.command + ") >/dev/full)");
        EXPECT_EQ(r.status, 1);
        const std::string message = std::string(c.tool) + ": cannot write the standard output";
        if (c.reasonKnown) {
            EXPECT_EQ(r.err, message + ": No space left on device\n");
        } else {
            EXPECT_EQ(r.err, message + "\n");
        }
    }
}

} // namespace
