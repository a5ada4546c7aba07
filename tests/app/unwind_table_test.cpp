#include <gtest/gtest.h>

#include <link.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

// libgcc's look-up of the unwind entry for an address, the one an exception uses
// on its way through each frame.
struct dwarf_eh_bases {
    void* tbase;
    void* dbase;
    void* func;
};
extern "C" const void* _Unwind_Find_FDE(void* pc, dwarf_eh_bases* bases);

namespace {

struct Found {
    const unsigned char* header = nullptr;
    std::string name;
};

int findLibrary(dl_phdr_info* info, size_t, void* data)
{
    auto* found = static_cast<Found*>(data);
    const std::string name = info->dlpi_name ? info->dlpi_name : "";
    if (name.size() < 10 || name.compare(name.size() - 10, 10, "/libApp.so") != 0)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_GNU_EH_FRAME) {
            found->header =
                reinterpret_cast<const unsigned char*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            found->name = name;
            return 1;
        }
    }
    return 0;
}

std::int32_t readInt32(const unsigned char* at)
{
    std::int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Every address at which the library's unwind table starts a function must lead
// the unwinder to an entry: otherwise an exception passing through that function
// ends the program. An empty function whose entry shares its address with the
// next function hides that function's entry from the binary search.
TEST(UnwindTable, EveryFunctionOfTheLibraryHasAnEntryTheUnwinderFinds)
{
    Found found;
    dl_iterate_phdr(findLibrary, &found);
    ASSERT_NE(found.header, nullptr) << "libApp.so has no unwind table header";
    const unsigned char* header = found.header;
    // Version 1; the table as the linkers write it: 4-byte entries relative to the
    // header.
    ASSERT_EQ(header[0], 1);
    ASSERT_EQ(header[2], 0x03) << "count encoding";
    ASSERT_EQ(header[3], 0x3b) << "table encoding";
    const auto count = static_cast<std::uint32_t>(readInt32(header + 8));
    ASSERT_GT(count, 1000u);

    std::set<std::uintptr_t> starts;
    for (std::uint32_t i = 0; i < count; ++i)
        starts.insert(reinterpret_cast<std::uintptr_t>(header) + readInt32(header + 12 + 8 * i));
    int missing = 0;
    for (const std::uintptr_t start : starts) {
        dwarf_eh_bases bases{};
        if (!_Unwind_Find_FDE(reinterpret_cast<void*>(start), &bases)) {
            if (++missing <= 5)
                ADD_FAILURE() << "no unwind entry found at offset " << std::hex
                              << (start - reinterpret_cast<std::uintptr_t>(header))
                              << " from the table header";
        }
    }
    EXPECT_EQ(missing, 0) << found.name;
}

} // namespace
