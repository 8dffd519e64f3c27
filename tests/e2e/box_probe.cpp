// SPDX-License-Identifier: MIT
// Shows one message box through the box process, as the game does, and
// prints its answer: "yes", "no", "ok" or "failed". The box's text is read
// from a file, so that any size can be tried; the box is drawn as over a
// picture shown at the scale given (1 unless said).
//
// Usage: box_probe ok|yesno <icon 0..3> <caption> <text file> [scale]

#include "platform/window/box_process.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    platform::serveMessageBoxes(argc, argv);
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: box_probe ok|yesno <icon 0..3> <caption> <text file> [scale]\n");
        return 2;
    }
    std::ifstream in(argv[4], std::ios::binary);
    platform::BoxRequest request;
    request.caption = argv[3];
    request.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    request.buttons = std::string(argv[1]) == "yesno" ? platform::MessageBoxButtons::yesNo : platform::MessageBoxButtons::ok;
    request.icon = static_cast<platform::MessageBoxIcon>(std::atoi(argv[2]) & 3);
    request.scale = argc == 6 ? std::atoi(argv[5]) : 1;
    const platform::BoxAnswer answer = platform::showBoxInProcess(request, [] { return false; });
    if (answer.kind != platform::BoxAnswer::Kind::pressed) {
        std::puts("failed");
        return 1;
    }
    std::puts(answer.button == 1 ? "yes" : answer.button == 2 ? "no"
            : answer.button == 0                              ? "ok"
                                                              : "closed");
    return 0;
}
