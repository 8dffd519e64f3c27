// SPDX-License-Identifier: MIT
#include "DamagedData.h"
#include "RealData.h"

#include "resources/ByteArrayInputStream.h"
#include "resources/ResourceFileHeader.h"
#include "resources/ResourceFileWriter.h"
#include "runtime/Exception.h"

#include <limits>

namespace brix::test {

// Builds a copy of the packed data file around a changed description. The real file is opened, its
// "datfile" item parsed into a Description, chosen layout numbers are overwritten, and the
// resulting text is written out beside the real file's other texts and items. Both readers go
// through openRealFile, which turns a raised exception into a null reference, so callers get an
// empty description or false instead.
std::filesystem::path realDataDirectory() { return dataDirectory; }

std::filesystem::path realDataFile() { return realDataDirectory() / "TDBrixfall.dat"; }

namespace {

lang::Ref<ResourceFileHeader> openRealFile()
{
    try {
        return lang::make<ResourceFileHeader>(lang::String(realDataFile().c_str()));
    } catch (lang::Exception* raised) {
        // The exception arrives as a raw pointer; error takes it over, so it is let go when the
        // handler returns.
        auto error = lang::adopt(raised);
        return nullptr;
    }
}

} // namespace

Description realDescription()
{
    Description description;
    auto header = openRealFile();
    if (!header)
        return description;
    auto item = header->getItem("datfile");
    if (!item)
        return description;
    auto stream = lang::make<ByteArrayInputStream>(item->getData(), item->getSize());
    DescriptionReader(stream).readAll(description);
    return description;
}

const std::vector<LayoutDamage>& reviewedDamages()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<LayoutDamage> damages {
        { "page count 2147483647", { { 917, std::numeric_limits<int32_t>::max() } }, true },
        { "board 256 x 256, cell size 1", { { 0, 256 }, { 1, 256 }, { 2, 1 } }, false },
        { "board left -2147483648", { { 3, std::numeric_limits<int32_t>::min() } }, false },
    };
    return damages;
}

std::string damagedDescription(const LayoutDamage& damage)
{
    Description description = realDescription();
    // An index outside the numbers is skipped: 917 takes effect only when there are at least 918
    // of them, and an empty description stays unchanged.
    for (const auto& [index, value] : damage.numbers)
        if (index >= 0 && static_cast<size_t>(index) < description.numbers.size())
            description.numbers[static_cast<size_t>(index)] = value;
    return description.toText();
}

bool writeDataFile(const std::filesystem::path& path, const std::string& description, bool keepSplash)
{
    auto header = openRealFile();
    if (!header)
        return false;
    ResourceFileWriter writer;
    bool ok = true;
    header->forEachText([&](int32_t id, const lang::String& text) {
        // After one failed add, ok short-circuits the later ones; the failure travels in ok, not
        // in the returned true.
        ok = ok && writer.addText(id, text.view());
        return true;
    });
    const auto* bytes = reinterpret_cast<const uint8_t*>(description.data());
    ok = ok && writer.addItem("datfile", std::span(bytes, description.size()));
    for (const auto& entry : header->entries()) {
        // The new "datfile" is already in the writer, so the real one must not be added again.
        if (entry.name == "datfile" || (!keepSplash && entry.name == "logo"))
            continue;
        auto item = header->getItem(entry.name);
        if (item)
            ok = ok && writer.addItem(entry.name.view(), std::span(item->getData(), static_cast<size_t>(item->getSize())));
    }
    std::string error;
    // A failed add means writeTo is not called; the error text is dropped and the caller sees only
    // false.
    return ok && writer.writeTo(path.string(), error);
}

} // namespace brix::test
