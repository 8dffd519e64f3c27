#include "resources/ItemBytes.h"

#include <fstream>
#include <iterator>

namespace brix {

// Placeholder until resource files land: plain files only.
bool readNamedBytes(const lang::String& name, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (name.startsWith("+"))
        return false;
    std::ifstream in(std::string(name.view()), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace brix
