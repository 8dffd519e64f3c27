// SPDX-License-Identifier: MIT
// Message boxes: the text wrapped for a screen, and the terminal told of
// errors. The backend shows the box.
#include "platform/window/window_system.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace platform {

std::string WindowSystem::wrapMessage(std::string_view text, size_t lineLength)
{
    std::string out;
    size_t column = 0; // characters on the current line of out
    auto newLine = [&] {
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        out += '\n';
        column = 0;
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            newLine();
            ++i;
            continue;
        }
        if (text[i] == ' ') {
            if (column > 0 && column < lineLength) {
                out += ' ';
                ++column;
            }
            ++i;
            continue;
        }
        size_t end = text.find_first_of(" \n", i);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view word = text.substr(i, end - i);
        if (column > 0 && column + word.size() > lineLength)
            newLine();
        // A word longer than a line: broken after its last '/' that fits,
        // or else where the line ends.
        while (word.size() > lineLength - column) {
            const size_t room = lineLength - column;
            size_t cut = word.substr(0, room).rfind('/');
            cut = cut == std::string_view::npos || cut == 0 ? room : cut + 1;
            out += word.substr(0, cut);
            word.remove_prefix(cut);
            newLine();
        }
        out += word;
        column += word.size();
        i = end;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n'))
        out.pop_back();
    return out;
}

int WindowSystem::boxScale(WindowId owner) const
{
    // A smooth fit's box is as large as its sharp part: whole pixels keep the
    // text crisp.
    const Placement p = placement(owner);
    if (p.filter == ScaleFilter::sharp)
        return std::max(p.integerScale, 1);
    if (p.srcWidth <= 0 || p.srcHeight <= 0)
        return 1;
    return std::max(std::min(p.picture.width() / p.srcWidth, p.picture.height() / p.srcHeight), 1);
}

MessageBoxResult WindowSystem::messageBox(WindowId owner, std::string_view text, std::string_view caption,
    MessageBoxButtons buttons, MessageBoxIcon icon)
{
    // The caption once: a text that begins with it ("Brixfall cannot start")
    // goes as it is.
    const bool named = text.size() > caption.size() && text.starts_with(caption) && text[caption.size()] == ' ';
    const auto toTerminal = [&] {
        if (named)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        else
            std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                static_cast<int>(text.size()), text.data());
    };
    // A run from a script, or one whose box cannot be seen, still says why it failed.
    if (icon == MessageBoxIcon::error)
        toTerminal();
    MessageBoxResult result = MessageBoxResult::failed;
    if (isWindowThread()) {
        // The box is a window of ours: losing the keyboard to it is no switch
        // to another program, and the mouse capture does not survive it.
        if (capture_ != WindowId::none)
            loseCapture();
        result = backend_->messageBox(owner, wrapMessage(text), std::string(caption), buttons, icon, boxScale(owner));
    }
    if (result == MessageBoxResult::failed && icon != MessageBoxIcon::error)
        toTerminal();
    return result;
}

} // namespace platform
