/*
 * Reads a 64-bit little-endian ELF file and lists the symbol versions it needs from other
 * libraries, each with the undefined dynamic symbols bound to it, and splits version names such as
 * "GLIBC_2.34" into numbers. ElfImage holds the whole file and a copy of its section headers.
 * readVersionNeeds walks the chained version-need records, then the dynamic symbol table beside
 * the version-index array. Every read goes through the bounds-checked at() and stringAt(), which
 * throw std::runtime_error naming the file.
 */
#include "ElfVersionNeeds.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace fxcoretest {
namespace {

class ElfImage {
public:
    explicit ElfImage(const std::string& path) : path_(path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + path);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The file's bytes must be loaded before this first read, because at() checks offsets
        // against bytes_.
        const auto& header = at<Elf64_Ehdr>(0);
        if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
            header.e_ident[EI_DATA] != ELFDATA2LSB)
            fail("is not a 64-bit little-endian ELF file");
        // Section headers are read at a fixed stride of sizeof(Elf64_Shdr), so a file that
        // declares another entry size would be misread.
        if (header.e_shentsize != sizeof(Elf64_Shdr)) fail("has an unexpected section header size");
        for (unsigned i = 0; i < header.e_shnum; ++i)
            sections_.push_back(at<Elf64_Shdr>(header.e_shoff + i * sizeof(Elf64_Shdr)));
    }

    template <class T> const T& at(std::size_t offset) const {
        // Testing offset > size first keeps the subtraction from wrapping; with 100 bytes, offset
        // 96 and an 8-byte T, 4 < 8 fails.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) fail("is cut short");
        return *reinterpret_cast<const T*>(bytes_.data() + offset);
    }

    std::string stringAt(const Elf64_Shdr& table, std::size_t index) const {
        if (index >= table.sh_size) fail("has a string outside its table");
        const std::size_t start = table.sh_offset + index;
        std::size_t end = start;
        while (end < bytes_.size() && end < table.sh_offset + table.sh_size && bytes_[end] != '\0') ++end;
        return std::string(bytes_.data() + start, end - start);
    }

    const Elf64_Shdr* section(Elf64_Word type) const {
        for (const auto& s : sections_)
            if (s.sh_type == type) return &s;
        return nullptr;
    }
    const Elf64_Shdr& linked(const Elf64_Shdr& s) const {
        if (s.sh_link >= sections_.size()) fail("links a section that does not exist");
        return sections_[s.sh_link];
    }

    [[noreturn]] void fail(const std::string& what) const { throw std::runtime_error(path_ + " " + what); }

private:
    std::string path_;
    std::vector<char> bytes_;
    std::vector<Elf64_Shdr> sections_;
};

} // namespace

std::vector<VersionNeed> readVersionNeeds(const std::string& path) {
    const ElfImage elf(path);
    std::vector<VersionNeed> needs;
    // A file with no version-needs section gives an empty list, not an error.
    const Elf64_Shdr* verneed = elf.section(SHT_GNU_verneed);
    if (!verneed) return needs;
    const Elf64_Shdr& names = elf.linked(*verneed);

    // Version index (vna_other) -> position in `needs`.
    std::map<Elf64_Half, std::size_t> byIndex;
    // vn_aux, vna_next and vn_next are byte offsets from the current record; a zero next offset
    // ends a chain early, and sh_info bounds the count.
    std::size_t offset = verneed->sh_offset;
    for (unsigned n = 0; n < verneed->sh_info; ++n) {
        const auto& need = elf.at<Elf64_Verneed>(offset);
        const std::string library = elf.stringAt(names, need.vn_file);
        std::size_t auxOffset = offset + need.vn_aux;
        for (unsigned a = 0; a < need.vn_cnt; ++a) {
            const auto& aux = elf.at<Elf64_Vernaux>(auxOffset);
            // vna_other is the index the version array uses; a repeated index points at the later
            // entry.
            byIndex[aux.vna_other] = needs.size();
            needs.push_back({library, elf.stringAt(names, aux.vna_name), {}});
            if (aux.vna_next == 0) break;
            auxOffset += aux.vna_next;
        }
        if (need.vn_next == 0) break;
        offset += need.vn_next;
    }

    const Elf64_Shdr* versym = elf.section(SHT_GNU_versym);
    const Elf64_Shdr* dynsym = elf.section(SHT_DYNSYM);
    if (!versym || !dynsym) return needs;
    const Elf64_Shdr& symbolNames = elf.linked(*dynsym);
    const std::size_t count = dynsym->sh_size / sizeof(Elf64_Sym);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& symbol = elf.at<Elf64_Sym>(dynsym->sh_offset + i * sizeof(Elf64_Sym));
        // Entry i of the version array belongs to dynamic symbol i; the top bit, the hidden flag,
        // is masked off before the lookup.
        const Elf64_Half index = elf.at<Elf64_Half>(versym->sh_offset + i * sizeof(Elf64_Half)) & 0x7fff;
        const auto found = byIndex.find(index);
        // Only undefined symbols are counted as needing a version.
        if (symbol.st_shndx == SHN_UNDEF && found != byIndex.end())
            needs[found->second].symbols.push_back(elf.stringAt(symbolNames, symbol.st_name));
    }
    return needs;
}

// Reads dotted digit runs after the prefix: "GLIBC_2.34" reads 2, skips the dot, then reads 34 and
// stops at the end, giving {2, 34}. A run is capped at six digits so the int cannot overflow; a
// seventh digit is not a dot, so the result is empty.
std::vector<int> versionNumbers(const std::string& version, const std::string& prefix) {
    if (version.compare(0, prefix.size(), prefix) != 0) return {};
    std::vector<int> numbers;
    std::size_t pos = prefix.size();
    while (pos < version.size()) {
        std::size_t end = pos;
        int value = 0;
        while (end < version.size() && version[end] >= '0' && version[end] <= '9' && end - pos < 6)
            value = value * 10 + (version[end++] - '0');
        if (end == pos) return {};
        numbers.push_back(value);
        if (end == version.size()) break;
        if (version[end] != '.') return {};
        pos = end + 1;
        // A trailing dot, as in "GLIBC_2.", gives an empty result.
        if (pos == version.size()) return {};
    }
    return numbers;
}

} // namespace fxcoretest
