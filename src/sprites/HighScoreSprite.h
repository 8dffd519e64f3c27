// SPDX-License-Identifier: MIT
#pragma once

// The high-score dialog: the table of the eight best results of the game's
// one table (mode ""), and, after a game that reached it, the entry of a name
// for the new result. It rebuilds its children each time it changes mode.
//
// Two modes. In the table mode the dialog shows three columns (name, level,
// score) under their headings, with the clear and close buttons. In the entry
// mode it shows the score reached, two lines of text and a name field on a
// line of underscores, with the OK button. OK, Return, or hiding the dialog
// stores the entry and goes back to the table, where the new entry's row
// stays yellow until the next enterScore.
//
// A name has at most ten characters of A-Z a-z 0-9 space - . _; other keys
// are dropped, and a full field turns amber without its caret. A blank name
// is stored as the name stored last (the LASTNAME value), else "Player".
// A name too wide for its column is shown cut, ending in "...".
//
// Threads: the game calls it under the canvas monitor (keys on the window
// thread, mouse events on the input thread); the child list is changed under
// its own monitor, as the render thread reads it.

#include "runtime/Arrays.h"

#include <string_view>
#include "runtime/String.h"
#include "sprites/FancyContainer.h"

#include <array>
#include <functional>
#include <vector>

namespace brix {

class ButtonSprite;
class DialogOwner;
class Font;
class NumberSprite;
class TextSprite;
class User;

class HighScoreSprite : public FancyContainer {
    LANG_CLASS(HighScoreSprite, FancyContainer)

    // What mouseUp did.
    static constexpr int handled = 0;                             // nothing to do for the game (also after a clear)
    static constexpr int entryStored = 1;                         // OK stored the entry; the table is shown
    static constexpr int replayChosen = 2;                        // a row with a replay was clicked: getChosenReplay
    static constexpr int closed = 34;                             // the close button was clicked

    static constexpr int shownPositions = 8;                      // table rows
    static constexpr int maxNameLength = 10;
    static constexpr int backspaceKey = 8;
    static constexpr int returnKey = 13;

    // Numbered texts of the resource file for the clear-table confirmation.
    static constexpr int clearQuestionText = 101;
    static constexpr int clearTitleText = 102;

    // Where numbered texts come from; gives "" for a text it does not have.
    // When the confirmation's texts are missing, built-in ones are shown.
    using TextLoader = std::function<lang::String(int32_t id)>;
    // Whether the replay of that file name can be watched.
    using ReplayCheck = std::function<bool(const lang::String& name)>;

    // texts: the game's texts; items 2, 3 and 4 are the column headings
    // (name, level, score), items 5 and 6 the two lines above the name field.
    // They are copied; missing ones are empty. The owner is not counted and
    // may be null (then the table is never cleared).
    HighScoreSprite(User& user, int width, int height, const lang::StringArray& texts, DialogOwner* owner);
    ~HighScoreSprite() override;

    // Parts (each may be absent; a reference is kept)
    void setScoreDisplay(NumberSprite* display);                  // kept, and a clone of it as the level display
    void setTitle(Sprite* title);
    void setBackdrop(Sprite* backdrop);
    void setClearButton(ButtonSprite* button);
    void setOkButton(ButtonSprite* button);
    void setCloseButton(ButtonSprite* button);
    void setTextLoader(TextLoader loader);                        // loadString (the current resource file) until set
    void setReplayCheck(ReplayCheck check);                       // none: no row can be chosen
    void setPendingReplay(const lang::String& name);              // the replay the next entry is stored with

    // Modes
    void showTable();                                             // the table mode
    void enterScore(int level, int score);                        // the entry mode when the score beats a shown row, else the table
    bool isEntering() const;                                      // visible and in the entry mode

    // Input. Keys are the translated key codes; (x, y) are canvas coordinates.
    // While entering: true when the key changed the name or stored the
    // entry. `typed` is the character the layout typed (UTF-8), which goes
    // before `key` when it is one of a name's.
    bool keyTyped(int key, std::string_view typed = {});
    bool mouseMove(int x, int y);                                 // lights the enabled buttons; true when one is under the point
    int mouseUp(int x, int y);                                    // handled, entryStored or closed

    void setVisible(bool visible) override;                       // showing repaints everything; hiding during entry stores the entry

    // State, for the game and for tests
    int getHighlightedPosition() const { return highlighted_; }  // row of the latest entry, -1 before any
    const lang::String& getName() const { return name_; }         // the name typed so far
    NumberSprite* getScoreDisplay() const { return scoreDisplay_.get(); }
    NumberSprite* getLevelDisplay() const { return levelDisplay_.get(); }
    TextSprite* getNameField() const { return nameField_.get(); }
    int getColumnWidth() const;                                   // width of a heading of eleven X
    ButtonSprite* getClearButton() const { return clearButton_.get(); }
    ButtonSprite* getOkButton() const { return okButton_.get(); }
    ButtonSprite* getCloseButton() const { return closeButton_.get(); }
    const lang::String& getChosenReplay() const { return chosenReplay_; } // after replayChosen
    int rowAt(int x, int y) const;                                // the table row under a canvas point, or -1
    // The rows of the table that can be watched, top to bottom: the row's
    // name text (a child) and the row's bounds in canvas coordinates.
    struct WatchableRow {
        Sprite* name;
        lang::Rectangle bounds;
    };
    std::vector<WatchableRow> watchableRows() const;

private:
    lang::NonNullRef<TextSprite> addText(Font* font, const lang::String& text, int x, int y, bool highlighted = false);
    const lang::String& text(int index) const;
    void storeEntry();
    void confirmClear();
    void setName(lang::String name);
    bool isNameFull() const;
    static bool isNameCharacter(int key);
    static bool isNameText(std::string_view typed);           // one letter of any script, or one of isNameCharacter's
    bool canWatch(int row) const;

    lang::NonNullRef<User> user_;
    lang::Ref<NumberSprite> scoreDisplay_;
    lang::Ref<NumberSprite> levelDisplay_;
    lang::Ref<Sprite> title_;
    lang::Ref<Sprite> backdrop_;
    lang::Ref<ButtonSprite> clearButton_;
    lang::Ref<ButtonSprite> okButton_;
    lang::Ref<ButtonSprite> closeButton_;
    lang::Ref<TextSprite> nameField_;                             // made on the first entry and kept
    bool entering_ = false;
    std::vector<lang::String> texts_;
    DialogOwner* owner_ = nullptr;                                // not counted
    TextLoader loadText_;
    int highlighted_ = -1;
    ReplayCheck replayCheck_;
    lang::String pendingReplay_;
    lang::String chosenReplay_;
    lang::Rectangle rows_;                                        // the table's rows, in the dialog's coordinates
    int rowHeight_ = 1;
    std::array<Sprite*, shownPositions> rowNames_ {};            // the name texts of the table's rows (children)

    // The entry being made: the displays show it, these are what is stored.
    lang::String name_;
    int entryLevel_ = 0;
    int entryScore_ = 0;

    lang::NonNullRef<Font> headingFont_;                                 // bold, underlined, 14
    lang::NonNullRef<Font> rowFont_;                                     // bold 12
    lang::NonNullRef<Font> entryFont_;                                   // bold 14
    lang::NonNullRef<Font> nameFont_;                                    // bold 24: the underscores and the name field
};

} // namespace brix
