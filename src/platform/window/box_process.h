// SPDX-License-Identifier: MIT
// A message box shown by a process of its own: a run of this same program
// started for that one box. The thread that asks waits for it without
// blocking in the library's box loop, so that a close of our window or a
// termination signal can end the box, and that one process alone.
#pragma once

#include "platform/window/box_window.h"
#include "platform/window/display.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Called first in main. In a run started to show a box, shows it and ends
// the process with its answer; in any other run, notes that this program
// can show boxes so and returns. A program that never calls it shows none.
void serveMessageBoxes(int argc, char** argv);

struct BoxRequest {
    std::string caption;
    std::string text;
    MessageBoxButtons buttons = MessageBoxButtons::ok;
    MessageBoxIcon icon = MessageBoxIcon::none;
    unsigned long ownerWindow = 0; // the owner's X window, or 0
    std::string videoDriver;       // the library's video driver this program uses
    int scale = 1;                 // the whole multiple the owner shows its picture at: the box's too
};

struct BoxAnswer {
    enum class Kind {
        pressed,
        notShown,
        interrupted
    };
    Kind kind = Kind::notShown;
    int button = -1; // when pressed: the button's id, or -1 when the box itself was closed
};

// The arguments of a box's own run, after the program's name, and back: a
// run whose arguments are not ones startBox could have written shows no box.
// Numbers must be whole decimal numbers in range; the caption, the text and
// the driver are taken as they are.
struct BoxArguments {
    long asker = 0;                // the process that asked, which must be the box's parent
    BoxRequest request;
};
bool isBoxRun(int argc, const char* const* argv);
std::optional<BoxArguments> parseBoxArguments(int argc, const char* const* argv);
std::vector<std::string> boxArguments(const BoxArguments& arguments); // argv[1..] of the box's run

// The request as the box's run reads it from the asking run: what the box
// shows, the owner's window and the video driver. A request that is cut
// short or names an icon or buttons there are none of is refused; a button
// picture whose size does not match its pixels is left out.
struct DecodedBoxRequest {
    BoxContent content;
    unsigned long owner = 0;
    std::string driver;
    int scale = 1;                 // 1 to maxBoxScale; a number out of that range is taken as the nearest
};
inline constexpr int maxBoxScale = 8;
std::string encodeBoxRequest(const BoxRequest& request, const BoxButtonPicture& look);
std::optional<DecodedBoxRequest> decodeBoxRequest(std::string_view bytes);

// Shows the box and waits for its answer. `interrupted` is asked every few
// milliseconds meanwhile; when it says yes the box is ended unanswered. A
// SIGTERM, SIGINT or SIGHUP while the box is up ends the box and then the
// program, with status 128 + the signal's number.
BoxAnswer showBoxInProcess(const BoxRequest& request, const std::function<bool()>& interrupted);

} // namespace platform
