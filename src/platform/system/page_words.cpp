// SPDX-License-Identifier: MIT
#include "platform/system/page_words.h"

#ifdef __EMSCRIPTEN__
#include "platform/system/locale.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__

namespace {

void appendJsonString(std::string& json, std::string_view text)
{
    json += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            json += escaped;
        } else {
            json += c;
        }
    }
    json += '"';
}

} // namespace

void tellPageWords()
{
    if (currentLanguage().empty())
        return;
    const std::pair<const char*, const char*> words[] = {
        // The message boxes' buttons, as on the desktop.
        { "ok", translate("message box", "OK") },
        { "yes", translate("message box", "Yes") },
        { "no", translate("message box", "No") },
        // TRANSLATORS: a button of the game's web page: show the game on the whole screen.
        { "fullscreen", translate("web page", "Full screen") },
        // TRANSLATORS: a button of the game's web page: save the last game's replay as a file.
        { "download", translate("web page", "Download replay") },
        // TRANSLATORS: the tip of the web page's "Download replay" button.
        { "downloadTip", translate("web page", "Download the replay of the last game") },
        // TRANSLATORS: a button of the game's web page: choose a replay file and watch it.
        { "watch", translate("web page", "Watch a replay…") },
        // TRANSLATORS: the tip of the web page's "Watch a replay…" button.
        { "watchTip", translate("web page", "Open a replay file to watch") },
        // TRANSLATORS: the web page's answer to "Download replay" before any game was played.
        { "noReplay", translate("web page", "No game has been recorded in this browser yet.") },
        // TRANSLATORS: shown by the web page after the player quit the game.
        { "gameEnded", translate("web page", "The game has ended.") },
        // TRANSLATORS: shown by the web page after a watched replay was closed.
        { "replayEnded", translate("web page", "The replay has ended.") },
        // TRANSLATORS: the web page's button under "The game has ended.": start the game afresh.
        { "playAgain", translate("web page", "Play again") },
        // TRANSLATORS: the web page's button after the game stopped with an error: start it afresh.
        { "startAgain", translate("web page", "Start again") },
        // TRANSLATORS: the web page's words when the game stopped without saying why; %s is a number.
        { "stopped", translate("web page", "Brixfall stopped (exit status %s).") },
    };
    std::string json = "{\"lang\":";
    std::string language = currentLanguage();
    for (char& c : language) {
        if (c == '_')
            c = '-';
    }
    appendJsonString(json, language);
    for (const auto& [key, text] : words) {
        json += ",\"";
        json += key;
        json += "\":";
        appendJsonString(json, text);
    }
    json += '}';
    MAIN_THREAD_EM_ASM({ if (Module.brixWords) Module.brixWords(UTF8ToString($0)); }, json.c_str());
}

#else

void tellPageWords() { }

#endif

} // namespace platform
