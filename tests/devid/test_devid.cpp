// The identifier generator, exercised through the built shared library.
#include "virethane.h"
#include "virethane_config.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using VirethaneFn = int32_t (*)(const char *, int32_t, const char *, char *);

// Standard Base64 alphabet: a character's position is its 6-bit value. The check characters only
// take positions 0-31, which are the letters A-Z and a-f.
const std::string kDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Reference computation, deliberately built another way than the library:
// the 18 digits go into one 128-bit integer, the block bytes are cut from it
// big-end first, and the CRC runs bit by bit.
uint16_t ref_crc(const uint8_t *p, size_t n)
{
    // Reflected CRC. The register starts at all ones and each byte is XORed into its low end. Each
    // of the eight steps shifts right and XORs in 0xA001 when the bit shifted out was 1. There is
    // no final inversion.
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// Packs two 5-bit fields into two digits. For 0x4B37, bits 8-10 are 3 and bits 6-7 are 0, so the
// first index is 3<<2|0 = 12, 'M'. The low five bits are 0x17 = 23, 'X'. Bit 5 and bits 11-15 are
// never read.
std::string ref_check_chars(uint16_t crc)
{
    std::string s;
    s += kDigits[(((crc >> 8) & 7) << 2) | ((crc >> 6) & 3)];
    s += kDigits[crc & 0x1F];
    return s;
}

// Expects a two-character prefix and a text of at most 16 digits, so that head is always 18
// digits. For "7" with prefix "PM", head is "PM", fifteen '0' and "7". Its 108 bits, shifted up by
// four, fill the 14-byte block the CRC runs over.
std::string ref_identifier(const std::string &prefix, const std::string &text)
{
    std::string head = prefix + std::string(16 - text.size(), '0') + text;
    unsigned __int128 bits = 0;
    for (char c : head)
        bits = (bits << 6) | kDigits.find(c);
    bits <<= 4; // 108 bits of digits, four zero bits: 14 bytes
    uint8_t block[14];
    // Peels bytes off the low end into the last slot first, so block[0] ends up holding the most
    // significant byte.
    for (int i = 13; i >= 0; --i) {
        block[i] = static_cast<uint8_t>(bits);
        bits >>= 8;
    }
    return head + ref_check_chars(ref_crc(block, sizeof block));
}

// Takes its first argument by value, so the case table below can append to literals and substr
// results without changing good.
std::string join(std::string a, const std::string &b)
{
    a.append(b);
    return a;
}

// Loads the library once for the whole suite; handle_ and fn_ are static and shared by every test
// in it.
class DevidLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // RTLD_NOW binds every symbol at load, so an unresolvable dependency fails here rather
        // than at the first call.
        handle_ = dlopen(VIRETHANE_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        fn_ = reinterpret_cast<VirethaneFn>(dlsym(handle_, "Virethane"));
        ASSERT_NE(fn_, nullptr) << dlerror();
    }
    static void TearDownTestSuite()
    {
        if (handle_)
            dlclose(handle_);
        handle_ = nullptr;
        fn_ = nullptr;
    }
    // An ASSERT in SetUpTestSuite only returns from that function. Each test therefore re-checks
    // fn_ and fails instead of calling through a null pointer.
    void SetUp() override { ASSERT_NE(fn_, nullptr); }

    // Calls the library with a 32-byte buffer pre-filled with 0xA5.
    static int32_t call(const char *prefix, int32_t guard, const char *text,
                        std::array<unsigned char, 32> &buf)
    {
        // The 0xA5 fill lets a test tell the bytes the library wrote from the bytes it left alone.
        buf.fill(0xA5);
        return fn_(prefix, guard, text, reinterpret_cast<char *>(buf.data()));
    }

    // Calls with the accepted prefix and guard and expects exactly 21 bytes written: 20 identifier
    // characters and a NUL at index 20, with indices 21-31 still 0xA5. Returns the 20 characters.
    static std::string generate(const std::string &text)
    {
        std::array<unsigned char, 32> buf{};
        int32_t rc = call(VIRETHANE_ACCEPTED_PREFIX, VIRETHANE_CALL_GUARD_VALUE,
                          text.c_str(), buf);
        EXPECT_EQ(rc, 0) << "text " << text;
        EXPECT_EQ(buf[20], 0) << "text " << text;
        for (size_t i = 21; i < buf.size(); ++i)
            EXPECT_EQ(buf[i], 0xA5) << "byte " << i << " written, text " << text;
        return std::string(reinterpret_cast<char *>(buf.data()), 20);
    }

    static void *handle_;
    static VirethaneFn fn_;
};

void *DevidLibrary::handle_ = nullptr;
VirethaneFn DevidLibrary::fn_ = nullptr;

TEST(DevidReference, MatchesPublishedCrcAndCheckCharacters)
{
    const char *nine = "123456789";
    EXPECT_EQ(ref_crc(reinterpret_cast<const uint8_t *>(nine), 9), 0x4B37);
    EXPECT_EQ(ref_check_chars(0x4B37), "MX");
    // Only CRC bits 0-4 and 6-10 reach the identifier.
    EXPECT_EQ(ref_check_chars(0x4B37 ^ 0x0020), "MX");
    EXPECT_EQ(ref_check_chars(0x4B37 ^ 0xF800), "MX");
}

// Identifiers worked out beforehand, outside this code base, for the
// default prefix "PM". All 20 characters are compared.
TEST_F(DevidLibrary, KnownIdentifiersForDefaultPrefix)
{
    if (std::string(VIRETHANE_ACCEPTED_PREFIX) != "PM")
        GTEST_SKIP() << "library built with a prefix other than the default";
    struct Case {
        const char *text;
        const char *id;
    };
    const Case cases[] = {
        {"AAAAAAAAAAAAAAAA", "PMAAAAAAAAAAAAAAAASW"},
        {"////////////////", "PM////////////////aX"},
        {"0123456789abcdef", "PM0123456789abcdeffU"},
        {"7", "PM0000000000000007Md"},
        {"x", "PM000000000000000xMd"}, // same check characters as "7"
        {"0", "PM0000000000000000cd"},
        {"Q", "PM000000000000000Qcd"}, // same check characters as "0"
        {"Cam+01/Z", "PM00000000Cam+01/ZNX"},
        {"ZZ9", "PM0000000000000ZZ9La"},
        {"abcDEF09+/", "PM000000abcDEF09+/NH"},
    };
    // Each expected identifier is checked against both the library and the reference, so the table
    // also pins down the reference itself.
    for (const Case &c : cases) {
        EXPECT_EQ(generate(c.text), c.id) << "text " << c.text;
        EXPECT_EQ(ref_identifier("PM", c.text), c.id) << "text " << c.text;
    }
}

TEST_F(DevidLibrary, AgreesWithReferenceOnEdgeAndRandomTexts)
{
    std::vector<std::string> texts = {
        "A", "/", "+", "0", "z", "9",
        std::string(16, 'A'), std::string(16, '/'), std::string(16, '0'),
        std::string(15, 'z') + "+", "0123456789ABCDEF",
    };
    // The seed is fixed, so the 2000 random texts of 1-16 digits each are the same on every run.
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<size_t> len(1, 16), digit(0, 63);
    for (int i = 0; i < 2000; ++i) {
        std::string t;
        for (size_t n = len(rng); n > 0; --n)
            t += kDigits[digit(rng)];
        texts.push_back(t);
    }
    for (const std::string &t : texts) {
        std::string id = generate(t);
        // ASSERT ends the test at the first mismatch rather than reporting one failure for each
        // remaining text.
        ASSERT_EQ(id, ref_identifier(VIRETHANE_ACCEPTED_PREFIX, t)) << "text " << t;
        const char c19 = id[18], c20 = id[19];
        ASSERT_TRUE((c19 >= 'A' && c19 <= 'Z') || (c19 >= 'a' && c19 <= 'f')) << id;
        ASSERT_TRUE((c20 >= 'A' && c20 <= 'Z') || (c20 >= 'a' && c20 <= 'f')) << id;
    }
}

TEST_F(DevidLibrary, PaddingAndLeadingZeros)
{
    std::string one = generate("k");
    // A one-character text gets fifteen '0' digits between the prefix and itself.
    EXPECT_EQ(one.substr(0, 18), std::string(VIRETHANE_ACCEPTED_PREFIX) + std::string(15, '0') + "k");
    std::string full = generate("abcdefghijklmnop");
    EXPECT_EQ(full.substr(2, 16), "abcdefghijklmnop");
    // Leading zeros vanish in the padding.
    EXPECT_EQ(generate("7"), generate("007"));
    EXPECT_EQ(generate("7"), generate("000000000000007"));
    EXPECT_EQ(generate("7"), generate("0000000000000007"));
}

TEST_F(DevidLibrary, FailuresLeaveBufferUntouchedOrZeroed)
{
    const std::string good = VIRETHANE_ACCEPTED_PREFIX;
    const int32_t guard = VIRETHANE_CALL_GUARD_VALUE;
    // A prefix of valid digits that the library does not accept: each
    // character changed once, and both swapped in case.
    std::string other1 = good, other2 = good, swapped = good;
    // Swapping between 'A' and 'B', and below between '/' and '+', always changes the character
    // while keeping it a valid digit.
    other1[0] = other1[0] == 'A' ? 'B' : 'A';
    other2[1] = other2[1] == '/' ? '+' : '/';
    // The case swap touches letters only, so a prefix without letters comes out unchanged; that
    // case is handled below.
    for (char &c : swapped)
        c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                        : static_cast<char>(std::toupper(c));

    // Untouched: malformed input (wrong length or character) returns -1 before any write. Zeroed:
    // well-formed input with a wrong prefix or guard returns -1 with bytes 0-20 cleared and the
    // rest left alone.
    enum Outcome { Untouched, Zeroed };
    struct Case {
        const char *what;
        std::string prefix;
        int32_t guard;
        std::string text;
        Outcome outcome;
    };
    // The two "invalid text and ..." cases require the malformed-input outcome even when the
    // prefix or guard is also wrong.
    std::vector<Case> cases = {
        {"empty prefix", "", guard, "1234", Untouched},
        {"one-character prefix", good.substr(0, 1), guard, "1234", Untouched},
        {"three-character prefix", join(good, "A"), guard, "1234", Untouched},
        {"pad in prefix", join(good.substr(0, 1), "="), guard, "1234", Untouched},
        {"blank in prefix", join(" ", good.substr(1)), guard, "1234", Untouched},
        {"hyphen in prefix", join(good.substr(0, 1), "-"), guard, "1234", Untouched},
        {"byte 0x80 in prefix", join("\x80", good.substr(1)), guard, "1234", Untouched},
        {"byte 0xFF in prefix", join(good.substr(0, 1), "\xff"), guard, "1234", Untouched},
        {"empty text", good, guard, "", Untouched},
        {"17-character text", good, guard, std::string(17, 'A'), Untouched},
        {"long text", good, guard, std::string(100, '0'), Untouched},
        {"pad in text", good, guard, "AB==", Untouched},
        {"blank in text", good, guard, "AB CD", Untouched},
        {"hyphen in text", good, guard, "AB-CD", Untouched},
        {"brace in text", good, guard, "AB{", Untouched},
        {"byte 0x80 in text", good, guard, "AB\x80", Untouched},
        {"byte 0xFF in text", good, guard, "\xff", Untouched},
        {"invalid text and wrong guard", good, guard ^ 1, "A-B", Untouched},
        {"invalid text and wrong prefix", other1, guard, "A-B", Untouched},
        {"wrong first prefix character", other1, guard, "1234", Zeroed},
        {"wrong second prefix character", other2, guard, "1234", Zeroed},
        {"prefix in other case", swapped, guard, "1234", Zeroed},
        {"guard off by one", good, guard ^ 1, "1234", Zeroed},
        {"guard negated", good, static_cast<int32_t>(~static_cast<uint32_t>(guard)), "1234", Zeroed},
        {"wrong prefix and guard", other1, guard ^ 0x40000000, "1234", Zeroed},
    };
    // An unchanged swap would equal the accepted prefix and succeed, so that case is dropped.
    if (swapped == good)
        cases.erase(std::remove_if(cases.begin(), cases.end(),
                                   [](const Case &c) { return std::string(c.what) == "prefix in other case"; }),
                    cases.end());

    for (const Case &c : cases) {
        std::array<unsigned char, 32> buf{};
        EXPECT_EQ(call(c.prefix.c_str(), c.guard, c.text.c_str(), buf), -1) << c.what;
        for (size_t i = 0; i < buf.size(); ++i) {
            unsigned char want = (c.outcome == Zeroed && i < 21) ? 0x00 : 0xA5;
            ASSERT_EQ(buf[i], want) << c.what << ": byte " << i;
        }
    }
}

TEST_F(DevidLibrary, NullArgumentsFailWithoutWriting)
{
    std::array<unsigned char, 32> buf{};
    EXPECT_EQ(call(nullptr, VIRETHANE_CALL_GUARD_VALUE, "1234", buf), -1);
    EXPECT_EQ(call(VIRETHANE_ACCEPTED_PREFIX, VIRETHANE_CALL_GUARD_VALUE, nullptr, buf), -1);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](unsigned char b) { return b == 0xA5; }));
    // With no output buffer, only the return value can be checked.
    EXPECT_EQ(fn_(VIRETHANE_ACCEPTED_PREFIX, VIRETHANE_CALL_GUARD_VALUE, "1234", nullptr), -1);
}

// What the dynamic section and dynamic symbol table of an ELF file say.
struct DynamicInfo {
    std::set<std::string> exported; // defined global or weak symbols
    // DT_NEEDED names, in the order the dynamic section lists them.
    std::vector<std::string> needed;
    // Empty when the file has no DT_SONAME entry.
    std::string soname;
};

// Copies a T from file at off, or returns false when it would run past the end. Comparing size -
// off, rather than off + sizeof(T), cannot overflow, and memcpy works at any alignment.
template <typename T>
bool read_at(const std::vector<char> &file, uint64_t off, T &out)
{
    if (off > file.size() || file.size() - off < sizeof(T))
        return false;
    std::memcpy(&out, file.data() + off, sizeof(T));
    return true;
}

// Reads the string at idx in a string table, or returns "<bad string>" when idx or the table lies
// outside the file. strnlen stops at the table's end if the string has no terminator.
std::string string_at(const std::vector<char> &file, const Elf64_Shdr &strtab, uint64_t idx)
{
    if (idx >= strtab.sh_size || strtab.sh_offset > file.size() ||
        file.size() - strtab.sh_offset < strtab.sh_size)
        return "<bad string>";
    const char *base = file.data() + strtab.sh_offset;
    return std::string(base + idx, strnlen(base + idx, strtab.sh_size - idx));
}

::testing::AssertionResult read_dynamic_info(const char *path, DynamicInfo &info)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure() << "cannot open " << path;
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf64_Ehdr eh;
    // Only 64-bit ELF files whose section header entries are the size of Elf64_Shdr are parsed.
    if (!read_at(file, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_shentsize != sizeof(Elf64_Shdr))
        return ::testing::AssertionFailure() << "not a 64-bit ELF file";
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i)
        if (!read_at(file, eh.e_shoff + i * sizeof(Elf64_Shdr), sections[i]))
            return ::testing::AssertionFailure() << "section header " << i << " out of file";

    bool saw_dynsym = false;
    for (const Elf64_Shdr &sh : sections) {
        if (sh.sh_type != SHT_DYNSYM && sh.sh_type != SHT_DYNAMIC)
            continue;
        // Each dynamic section and dynamic symbol table names its string table through sh_link,
        // which must index an existing section header.
        if (sh.sh_link >= sections.size())
            return ::testing::AssertionFailure() << "bad string table link";
        const Elf64_Shdr &strtab = sections[sh.sh_link];
        if (sh.sh_type == SHT_DYNSYM) {
            saw_dynsym = true;
            for (uint64_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
                Elf64_Sym sym;
                if (!read_at(file, sh.sh_offset + off, sym))
                    return ::testing::AssertionFailure() << "symbol out of file";
                int bind = ELF64_ST_BIND(sym.st_info);
                // Global, weak and unique bindings with a defined section count as exported.
                // Undefined symbols are imports, and the leading null symbol is local, so neither
                // is collected.
                bool global = bind == STB_GLOBAL || bind == STB_WEAK || bind == STB_GNU_UNIQUE;
                if (global && sym.st_shndx != SHN_UNDEF)
                    info.exported.insert(string_at(file, strtab, sym.st_name));
            }
        } else {
            for (uint64_t off = 0; off + sizeof(Elf64_Dyn) <= sh.sh_size; off += sizeof(Elf64_Dyn)) {
                Elf64_Dyn dyn;
                if (!read_at(file, sh.sh_offset + off, dyn))
                    return ::testing::AssertionFailure() << "dynamic entry out of file";
                if (dyn.d_tag == DT_NEEDED)
                    info.needed.push_back(string_at(file, strtab, dyn.d_un.d_val));
                else if (dyn.d_tag == DT_SONAME)
                    info.soname = string_at(file, strtab, dyn.d_un.d_val);
            }
        }
    }
    // A file with no SHT_DYNSYM section fails, so an empty exported set cannot pass as success.
    if (!saw_dynsym)
        return ::testing::AssertionFailure() << "no dynamic symbol table";
    return ::testing::AssertionSuccess();
}

TEST(DevidBinary, ExportsOnlyVirethaneAndNeedsOnlyTheCRuntime)
{
    DynamicInfo info;
    ASSERT_TRUE(read_dynamic_info(VIRETHANE_LIBRARY_FILE, info));
    // Exactly one exported symbol is allowed: any other visible global fails the comparison.
    EXPECT_EQ(info.exported, std::set<std::string>{"Virethane"});
    EXPECT_EQ(info.soname, "libvirethane.so.1");
    // The C runtime; a sanitizer build also pulls in the sanitizer runtimes.
    for (const std::string &lib : info.needed) {
        // rfind(prefix, 0) == 0 is a starts-with test, so it admits any version of the sanitizer
        // runtimes.
        bool allowed = lib == "libc.so.6" || lib.rfind("libasan.so.", 0) == 0 ||
                       lib.rfind("libubsan.so.", 0) == 0 || lib.rfind("libtsan.so.", 0) == 0;
        EXPECT_TRUE(allowed) << "library needs " << lib;
    }
}

} // namespace
