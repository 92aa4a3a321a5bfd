#include "SoundFormats.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace fxrender {

namespace {

// Extensions that name a format libsndfile lists under another one.
struct ExtensionAlias {
    const char* extension;
    const char* listedAs;
    int subtype; // the samples the extension implies; 0 for the usual choice
};
constexpr ExtensionAlias kExtensionAliases[] = {
    {"aif", "aiff", 0},
    {"ogg", "oga", SF_FORMAT_VORBIS},
    {"opus", "oga", SF_FORMAT_OPUS},
    {"mp3", "m1a", SF_FORMAT_MPEG_LAYER_III},
};

// The samples written when none are asked for, best first.
constexpr int kUsualSubtypes[] = {SF_FORMAT_FLOAT, SF_FORMAT_PCM_24, SF_FORMAT_PCM_16, SF_FORMAT_VORBIS,
                                  SF_FORMAT_MPEG_LAYER_III};

// How the samples are called, and the file they make when that has a name
// of its own (else it is "<words> <format>": "24-bit FLAC").
struct SampleWords {
    int subtype;
    const char* words;
    const char* fileName;
};
constexpr SampleWords kSampleWords[] = {
    {SF_FORMAT_FLOAT, "float", nullptr},   {SF_FORMAT_PCM_24, "24-bit", nullptr},
    {SF_FORMAT_PCM_16, "16-bit", nullptr}, {SF_FORMAT_VORBIS, "Vorbis", "Ogg Vorbis"},
    {SF_FORMAT_OPUS, "Opus", "Ogg Opus"},  {SF_FORMAT_MPEG_LAYER_III, "MP3", "MP3"},
};

int subtypeOf(SampleFormat samples) { return samples == SampleFormat::Float ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24; }

const SampleWords& wordsFor(int subtype) {
    static constexpr SampleWords kUnnamed{0, "such", nullptr};
    for (const SampleWords& w : kSampleWords)
        if (w.subtype == subtype) return w;
    return kUnnamed;
}

// Whether libsndfile writes stereo in this major format with these samples.
bool holds(int major, int subtype) {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 48000;
    info.format = major | subtype;
    return sf_format_check(&info) == SF_TRUE;
}

struct MajorFormat {
    int format;
    std::string extension; // libsndfile's
    std::string name;      // its first word: "WAV", "FLAC"
};

// The major formats libsndfile knows, in its order (the first of those that
// share an extension is the one it stands for: "wav" is Microsoft's WAV).
std::vector<MajorFormat> majorFormats() {
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    std::vector<MajorFormat> formats;
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0 || !info.extension) continue;
        const std::string name = info.name ? info.name : info.extension;
        formats.push_back({info.format, info.extension, name.substr(0, name.find(' '))});
    }
    return formats;
}

// The subtype written for this major format, or 0 when it holds none of the
// usual ones.
int usualSubtype(int major) {
    for (const int subtype : kUsualSubtypes)
        if (holds(major, subtype)) return subtype;
    return 0;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The extensions fxrender writes, for the message that refuses another.
std::string writtenExtensions(const std::vector<MajorFormat>& formats) {
    std::vector<std::string> extensions;
    for (const MajorFormat& f : formats)
        if (usualSubtype(f.format) != 0) extensions.push_back("." + f.extension);
    for (const ExtensionAlias& a : kExtensionAliases) extensions.push_back(std::string(".") + a.extension);
    std::sort(extensions.begin(), extensions.end());
    extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
    std::string list;
    for (const std::string& e : extensions) list += (list.empty() ? "" : " ") + e;
    return list;
}

} // namespace

bool outputFormatFor(const std::string& path, std::optional<SampleFormat> samples, OutputFormat& format,
                     std::string& error) {
    const std::string leaf = path.substr(path.rfind('/') + 1);
    const size_t dot = leaf.rfind('.');
    // A name that only starts with a dot (".wav", a hidden file) has no extension.
    format.extension = dot == std::string::npos || dot == 0 ? "" : leaf.substr(dot + 1);
    std::string listedAs = format.extension.empty() ? "wav" : lowerCase(format.extension);
    int impliedSubtype = 0;
    for (const ExtensionAlias& a : kExtensionAliases)
        if (listedAs == a.extension) {
            listedAs = a.listedAs;
            impliedSubtype = a.subtype;
        }

    const std::vector<MajorFormat> formats = majorFormats();
    const auto major =
        std::find_if(formats.begin(), formats.end(), [&](const MajorFormat& f) { return f.extension == listedAs; });
    const int usual = major == formats.end() ? 0 : impliedSubtype ? impliedSubtype : usualSubtype(major->format);
    if (usual == 0 || !holds(major->format, usual)) {
        error = "cannot write '" + path + "': ." + format.extension + " names no sound file format fxrender writes (" +
                writtenExtensions(formats) + ", or no extension for WAV)";
        return false;
    }
    const int subtype = samples ? subtypeOf(*samples) : usual;
    if (!holds(major->format, subtype)) {
        error = "cannot write '" + path + "': a ." + format.extension + " file cannot hold " + wordsFor(subtype).words +
                " samples";
        return false;
    }
    format.sndfileFormat = major->format | subtype;
    const SampleWords& words = wordsFor(subtype);
    format.description = words.fileName ? words.fileName : std::string(words.words) + " " + major->name;
    return true;
}

} // namespace fxrender
