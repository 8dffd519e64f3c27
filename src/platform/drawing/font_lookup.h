// SPDX-License-Identifier: MIT
#pragma once

// Finding the file of a face for a family and style. On the desktop
// fontconfig answers; in the browser a fixed table of the fonts shipped
// with the page does. Callers hold the font engine's lock.

#include <string>
#include <vector>

namespace platform {

// Where a face was found, and what the finder asks us to synthesise.
struct FaceMatch {
    struct Matrix {
        double xx = 1, xy = 0, yx = 0, yy = 1;
    };
    std::string path;
    int index = 0;
    std::string family;
    bool embolden = false;
    bool hasMatrix = false;
    Matrix matrix {};
    bool bold = false;   // the face found is bold itself
    bool italic = false; // or slanted
};

// The best face for a family and style; an empty family means the default face.
bool matchFace(const std::string& family, bool bold, bool italic, FaceMatch& out);

// Every scalable face known, for the last fallback.
std::vector<FaceMatch> anyScalableFaces();

// Whether the user's settings want text smoothed.
bool smoothingWanted();

} // namespace platform
