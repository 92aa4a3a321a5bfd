// Build-time generator of the embedded picture table.
//
// Usage: embed_images <output.cpp> <picture.png>...
//
// Writes one C++ source that defines fxcoreplug::kEmbeddedImages (one record
// per picture: its file name without ".png", its bytes and their count, in
// ascending byte order of the names) and fxcoreplug::kEmbeddedImageCount.
// The bytes are written as string literals, which the compiler reads far
// faster than long lists of integers.
//
// Each picture must be a PNG file that decodes (cairo decodes it, as the
// editor will): a file of another kind, or one cut short, stops the build
// instead of reaching the panel.
//
// The output is written by the tools' rule (OutputFile.h): only once every
// picture is read, and a run that fails leaves whatever was at its path as it
// was. An output that is a folder or one of the pictures is refused. Exit
// status: 0 success, 1 a picture or file problem, 2 wrong use.
#include "OutputFile.h"
#include "ToolFiles.h"
#include "ToolMain.h"
#include "ToolMessages.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fxcore::failWith;

const fxcore::ToolDescription kEmbedImages{"embed_images", "usage: embed_images output.cpp picture.png...\n",
                                           "Writes the C++ source of the picture table that the panel editor compiles\n"
                                           "in: each picture's name (its file name without .png) and its bytes. Each\n"
                                           "picture must be a PNG file that decodes, and no two may share a name.\n"
                                           "Exit status: 0 success, 1 a picture or file problem, 2 wrong use.\n"};

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Empty when the bytes are a PNG picture that decodes, else what they are.
std::string pictureProblem(const std::string& bytes) {
    if (bytes.compare(0, 8, kPngSignature, 8) != 0) return "is no PNG picture";
    struct Reader {
        const std::string& bytes;
        size_t at;
    } reader{bytes, 0};
    const auto read = [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes.data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* picture = cairo_image_surface_create_from_png_stream(read, &reader);
    const cairo_status_t status = cairo_surface_status(picture);
    cairo_surface_destroy(picture);
    if (status == CAIRO_STATUS_NO_MEMORY) return "is too large a picture to decode";
    return status == CAIRO_STATUS_SUCCESS ? "" : "is a PNG file that does not decode (damaged or cut short)";
}

struct Picture {
    std::string name;
    std::string bytes;
};

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string extension = ".png";
    if (name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        name.resize(name.size() - extension.size());
    return name;
}

// Every byte that is not a plain printable character becomes a three-digit
// octal escape; three digits always end the escape, so a following digit
// cannot extend it.
void writeLiteral(std::ostream& out, const std::string& bytes) {
    const size_t length = bytes.size();
    constexpr size_t kBytesPerLine = 64;
    if (length == 0) {
        out << "    \"\"\n";
        return;
    }
    for (size_t start = 0; start < length; start += kBytesPerLine) {
        out << "    \"";
        const size_t end = std::min(length, start + kBytesPerLine);
        for (size_t i = start; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
                out << static_cast<char>(c);
            } else {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\%03o", c);
                out << escape;
            }
        }
        out << "\"\n";
    }
}

int embed(const std::vector<std::string>& args) {
    fxcore::refuseOptions(args);
    const std::string& output = args[0];
    const std::vector<std::string> inputs(args.begin() + 1, args.end());
    if (const std::string problem = fxcore::outputProblem({output}, inputs); !problem.empty())
        return failWith(2, problem);
    std::vector<Picture> pictures;
    for (const std::string& input : inputs) {
        Picture picture{baseName(input), {}};
        std::string why;
        if (!fxcore::readFile(input, picture.bytes, why)) return failWith(1, "cannot read " + input + ": " + why);
        if (const std::string problem = pictureProblem(picture.bytes); !problem.empty())
            return failWith(1, input + " " + problem);
        pictures.push_back(std::move(picture));
    }
    // std::string compares as unsigned bytes: capitals sort before small letters.
    std::sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) { return a.name < b.name; });
    for (size_t i = 1; i < pictures.size(); ++i) {
        if (pictures[i].name == pictures[i - 1].name) return failWith(1, "two pictures named " + pictures[i].name);
    }

    std::ostringstream out;
    out << "// Generated by tools/embed_images from resources/images/*.png. Do not edit.\n"
           "#include \"EmbeddedImages.h\"\n\n"
           "namespace fxcoreplug {\n"
           "namespace {\n\n";
    for (size_t i = 0; i < pictures.size(); ++i) {
        out << "// " << pictures[i].name << ".png, " << pictures[i].bytes.size() << " bytes\n"
            << "const char kImageBytes" << i << "[] =\n";
        writeLiteral(out, pictures[i].bytes);
        out << "    ;\n\n";
    }
    out << "} // namespace\n\n";
    // An empty folder still gives a valid array; the count says it holds nothing.
    out << "const EmbeddedImage kEmbeddedImages[] = {\n";
    for (size_t i = 0; i < pictures.size(); ++i) {
        out << "    {";
        out << '"';
        for (char c : pictures[i].name) {
            if (c == '"' || c == '\\') out << '\\';
            out << c;
        }
        out << "\", reinterpret_cast<const unsigned char*>(kImageBytes" << i << "), " << pictures[i].bytes.size()
            << "u},\n";
    }
    if (pictures.empty()) out << "    {nullptr, nullptr, 0u},\n";
    out << "};\n\n"
        << "const std::int32_t kEmbeddedImageCount = " << pictures.size() << ";\n\n"
        << "} // namespace fxcoreplug\n";

    std::string why;
    if (!fxcore::writeOutputs({{output, out.str()}}, why)) return failWith(1, why);
    return 0;
}

} // namespace

int main(int argc, char** argv) { return fxcore::runTool(kEmbedImages, argc, argv, embed); }
