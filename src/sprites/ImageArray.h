#pragma once

// A fixed-shape array of images, such as the decoded image list the loader
// hands to the screen builder. Like every object array it does not count its
// elements.

#include "graphics/Image.h"
#include "runtime/Arrays.h"

#include <vector>

namespace brix {

class ImageArray : public lang::ObjectArrayOf<Image> {
    LANG_CLASS(ImageArray, ObjectArray)
    using ObjectArrayOf::ObjectArrayOf;
};

// The images in order, in the form the sprites' init takes.
inline std::vector<Image*> imagesOf(const ImageArray& images)
{
    std::vector<Image*> list;
    list.reserve(static_cast<size_t>(images.length()));
    for (int i = 0; i < images.length(); ++i)
        list.push_back(images.at(i));
    return list;
}

} // namespace brix
