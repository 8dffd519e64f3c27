// SPDX-License-Identifier: MIT
#include "sprites/HighScoreSprite.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "platform/drawing/utf8.h"
#include "platform/system/locale.h"
#include "resources/ResourceFile.h"
#include "shell/User.h"
#include "sprites/ButtonSprite.h"
#include "sprites/DialogOwner.h"
#include "sprites/NumberSprite.h"
#include "sprites/TextSprite.h"

namespace brix {

namespace {

// Shows the high-score table or, when a new score earns a place, a form for typing the player's
// name. enterScore chooses between the two, and entering_ records which is up and steers keyTyped,
// mouseUp and setVisible. storeEntry ends the form: it hands name, level, score and pending replay
// to user_ and calls showTable, which empties the container and builds the table again from user_.
// Mouse positions arrive in the coordinates the dialog itself is placed in and are shifted by x_,
// y_ before they are tested against children.
constexpr const char* face = "Arial";
constexpr const char* columnSample = "XXXXXXXXXXX";                  // eleven X: the width of one column
constexpr const char* nameLine = "__________";                       // ten underscores under the name
constexpr int firstHeadingText = 2;                                  // name, level, score
constexpr int firstEntryText = 5;                                    // the two lines above the name field
constexpr int buttonsY = 353;
constexpr int clearButtonX = 10;
constexpr int closeButtonX = 185;
constexpr int okButtonY = 355;

// Shown when the resource file has no texts for the confirmation: a box
// without a question must never be the last thing between a click and the
// loss of every score.
constexpr const char* fallbackQuestion = N_("Clear the high-score table?");
constexpr const char* fallbackTitle = "Brixfall";

// A result with no name typed takes the name stored last, or this, in the
// player's language at the time: stored so, it stays what it was when the
// language changes, as any name typed does (and "Player" of older files stays).
constexpr const char* lastNameValue = "LASTNAME";
// TRANSLATORS: the name a high score is stored under when none is typed; ten characters at most.
constexpr const char* defaultName = N_("Player");

const Color& rowColour(bool highlighted) { return highlighted ? Color::yellow() : Color::white(); }

// The name field once it holds all it can: amber, its caret gone.
const Color& fullNameColour()
{
    static const Color amber(255, 176, 48);
    return amber;
}

// The name cut at a character boundary and ended with "..." so that it fits
// `width` pixels in `metrics`; unchanged when it fits already.
lang::String fittedName(const lang::String& name, const FontMetrics& metrics, int width)
{
    if (metrics.stringWidth(name) <= width)
        return name;
    constexpr const char* ellipsis = "...";
    const int room = width - metrics.stringWidth(ellipsis);
    int end = name.length();
    while (end > 0) {
        do
            --end;
        while (end > 0 && (static_cast<unsigned char>(name.chars()[end]) & 0xC0) == 0x80);
        lang::String cut(name.chars(), 0, end);
        if (metrics.stringWidth(cut) <= room) {
            cut.append(ellipsis);
            return cut;
        }
    }
    return lang::String(ellipsis);
}

} // namespace

HighScoreSprite::HighScoreSprite(User& user, int width, int height, const lang::StringArray& texts, DialogOwner* owner)
    : FancyContainer(width, height)
    , user_(user)
    , owner_(owner)
    , loadText_(loadString)
    , headingFont_(lang::makeNonNull<Font>(face, Font::BOLD | Font::UNDERLINE, 14))
    , rowFont_(lang::makeNonNull<Font>(face, Font::BOLD, 12))
    , entryFont_(lang::makeNonNull<Font>(face, Font::BOLD, 14))
    , nameFont_(lang::makeNonNull<Font>(face, Font::BOLD, 24))
{
    texts_.reserve(static_cast<size_t>(texts.length()));
    // A null entry becomes an empty string instead of being skipped, so the texts after it keep
    // their indexes.
    for (int i = 0; i < texts.length(); ++i)
        texts_.push_back(texts.at(i) ? *texts.at(i) : lang::String());
}

HighScoreSprite::~HighScoreSprite() = default;

// An index outside the texts yields a shared empty string, so a short text list gives blank lines.
// It is static because the caller gets a reference.
const lang::String& HighScoreSprite::text(int index) const
{
    static const lang::String none;
    return index >= 0 && static_cast<size_t>(index) < texts_.size() ? texts_[static_cast<size_t>(index)] : none;
}

void HighScoreSprite::setScoreDisplay(NumberSprite* display)
{
    scoreDisplay_ = lang::Ref(display);
    levelDisplay_ = nullptr;
    if (display) {
        // The level gets a clone because one display can hold just one value: enterScore sets the
        // score on the original and the level on the copy.
        lang::Ref<Sprite> copy = display->clone();
        levelDisplay_ = lang::Ref(static_cast<NumberSprite*>(copy.get()));
    }
}

void HighScoreSprite::setTitle(Sprite* title) { title_ = lang::Ref(title); }
void HighScoreSprite::setBackdrop(Sprite* backdrop) { backdrop_ = lang::Ref(backdrop); }
void HighScoreSprite::setClearButton(ButtonSprite* button) { clearButton_ = lang::Ref(button); }
void HighScoreSprite::setOkButton(ButtonSprite* button) { okButton_ = lang::Ref(button); }
void HighScoreSprite::setCloseButton(ButtonSprite* button) { closeButton_ = lang::Ref(button); }
void HighScoreSprite::setTextLoader(TextLoader loader) { loadText_ = std::move(loader); }

int HighScoreSprite::getColumnWidth() const
{
    // The width a heading TextSprite of that text would have.
    return headingFont_->getMetrics()->stringWidth(columnSample) + 4;
}

lang::NonNullRef<TextSprite> HighScoreSprite::addText(Font* font, const lang::String& text, int x, int y, bool highlighted)
{
    auto sprite = lang::makeNonNull<TextSprite>(font, rowColour(highlighted), Color::black(), false, false);
    sprite->setAlignment(1);
    sprite->setText(text);
    sprite->setLocation(x, y);
    add(sprite.get());
    return sprite;
}

void HighScoreSprite::showTable()
{
    lang::Synchronized guard(children_);
    removeAll();
    rowNames_.fill(nullptr);
    if (backdrop_) {
        backdrop_->setLocation(0, 0);
        backdrop_->setColorScales(130, 180, 180, 180);
        backdrop_->setVisible(true);
        add(backdrop_.get());
    }
    int y0 = 200;
    if (title_) {
        y0 = title_->getHeight() - 15;
        title_->setLocation((width_ - title_->getWidth()) / 2, 0);
        add(title_.get());
    }
    if (okButton_)
        okButton_->setEnabled(false);

    const int cw = getColumnWidth();
    const int x0 = (width_ - 3 * cw) / 2 + cw / 2;
    const int rowHeight = rowFont_->getMetrics()->getHeight();
    rowHeight_ = std::max(rowHeight, 1);
    for (int column = 0; column < 3; ++column) {
        const int x = x0 + column * cw;
        auto heading = addText(headingFont_.get(), text(firstHeadingText + column), x, y0);
        int y = y0 + heading->getHeight();
        // A text's y is the bottom of its line: row i is the line above y + i * rowHeight.
        rows_ = lang::Rectangle(x0 - cw / 2, y - rowHeight_, 3 * cw, shownPositions * rowHeight_);
        for (int i = 0; i < shownPositions; ++i, y += rowHeight) {
            lang::String cell;
            if (column == 0) {
                // A long name would run into the level column or past the board.
                cell = fittedName(user_->getScoreName(i), *rowFont_->getMetrics(), cw - 8);
            } else if (column == 1) {
                const int32_t level = user_->getScoreLevel(i);
                if (level < 1)
                    break;
                cell.setInt(level);
            } else {
                const int32_t score = user_->getScore(i);
                if (score < 0)
                    break;
                cell.setInt(score);
            }
            auto row = addText(rowFont_.get(), cell, x, y, i == highlighted_);
            if (column == 0)
                rowNames_[static_cast<size_t>(i)] = row.get();
        }
    }

    if (clearButton_) {
        clearButton_->setLocation(clearButtonX, buttonsY);
        // Nothing to clear, nothing to offer.
        clearButton_->setEnabled(user_->getScore(0) >= 0);
        clearButton_->setVisible(true);
        add(clearButton_.get());
    }
    if (closeButton_) {
        closeButton_->setLocation(closeButtonX, buttonsY);
        closeButton_->setEnabled(true);
        add(closeButton_.get());
    }
    entering_ = false;
}

void HighScoreSprite::enterScore(int level, int score)
{
    entering_ = false;
    if (score == 0) {
        showTable();
        return;
    }
    // An equal score goes below the one already stored, so it must beat it.
    int position = 0;
    while (position < shownPositions && user_->getScore(position) >= score)
        ++position;
    if (position == shownPositions) {
        showTable();
        return;
    }

    lang::Synchronized guard(children_);
    highlighted_ = position;
    entering_ = true;
    entryLevel_ = level;
    entryScore_ = score;
    if (scoreDisplay_)
        scoreDisplay_->setValue(score);
    if (levelDisplay_)
        levelDisplay_->setValue(level);
    removeAll();

    if (backdrop_) {
        backdrop_->setLocation(0, 0);
        backdrop_->setVisible(true);
        add(backdrop_.get());
    }
    int d = 10;
    if (title_) {
        title_->setLocation((width_ - title_->getWidth()) / 2, -20);
        add(title_.get());
        d = title_->getHeight() - 20;
    }
    if (okButton_) {
        okButton_->setLocation((width_ - okButton_->getWidth()) / 2, okButtonY);
        okButton_->setEnabled(true);
        add(okButton_.get());
    }
    if (clearButton_)
        clearButton_->setEnabled(false);
    if (closeButton_)
        closeButton_->setEnabled(false);

    const int centre = width_ / 2;
    int displayHeight = 0;
    if (scoreDisplay_) {
        scoreDisplay_->setAlignment(NumberSprite::centred);
        scoreDisplay_->setLocation(centre, d);
        scoreDisplay_->setVisible(true);
        add(scoreDisplay_.get());
        displayHeight = scoreDisplay_->getHeight();
    }

    // Each line's y is its bottom: a line stands its own height below the
    // previous one, plus the gap.
    const int entryLineHeight = entryFont_->getMetrics()->getHeight() + 2;
    const int nameLineHeight = nameFont_->getMetrics()->getHeight() + 2;
    const int firstLineY = displayHeight + entryLineHeight + d + 10;
    addText(entryFont_.get(), text(firstEntryText), centre, firstLineY);
    const int secondLineY = firstLineY + 10 + entryLineHeight;
    addText(entryFont_.get(), text(firstEntryText + 1), centre, secondLineY);
    // The typed name stands on the line of underscores.
    const int nameY = secondLineY + entryLineHeight + nameLineHeight - 15;
    addText(nameFont_.get(), nameLine, centre, nameY);

    if (!nameField_)
        nameField_ = lang::make<TextSprite>(nameFont_.get(), Color::white(), Color::black(), false, false);
    nameField_->setAlignment(1);
    nameField_->setLocation(centre, nameY);
    setName(lang::String());
    add(nameField_.get());
}

bool HighScoreSprite::isEntering() const { return isVisible() && entering_; }

void HighScoreSprite::storeEntry()
{
    // A blank name would leave a row with a score and nobody's name.
    bool blank = true;
    for (char c : name_.view())
        blank = blank && c == ' ';
    if (blank)
        name_ = user_->getString(lastNameValue, platform::translate(defaultName));
    else
        user_->setString(lastNameValue, name_);
    if (name_.isEmpty())
        name_ = platform::translate(defaultName);
    const int position = user_->addScore(name_, lang::String(), entryLevel_, entryScore_, 0, pendingReplay_);
    pendingReplay_ = lang::String();
    // Another entry may have been made since the position was worked out.
    highlighted_ = position;
    showTable();
}

void HighScoreSprite::setName(lang::String name)
{
    name_ = std::move(name);
    if (!nameField_)
        return;
    // Further keys are dropped without a sound; the field shows why.
    const bool full = isNameFull();
    nameField_->setColors(full ? fullNameColour() : Color::white(), Color::black());
    nameField_->setCaret(!full);
    nameField_->setText(name_);
}

// Counted in characters: "Zoë" is three, however many bytes it takes.
bool HighScoreSprite::isNameFull() const { return platform::characterCount(name_.view()) >= maxNameLength; }

// Limits names to unaccented letters, digits, space and four... three punctuation marks. All of
// these codes fit a char, which the cast in keyTyped relies on.
bool HighScoreSprite::isNameCharacter(int key)
{
    return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9') || key == ' '
        || key == '-' || key == '.' || key == '_';
}

bool HighScoreSprite::isNameText(std::string_view typed)
{
    size_t end = 0;
    const char32_t c = platform::nextCharacter(typed, end);
    if (end != typed.size() || (c == U'?' && typed != "?"))
        return false;
    if (c < 0x80)
        return isNameCharacter(static_cast<int>(c));
    // Letters from Latin-1's accented ones up to the end of the alphabets
    // before the general punctuation (Latin, Greek, Cyrillic, Armenian,
    // Hebrew, Arabic, ...), less the two signs among them.
    return c >= 0xC0 && c < 0x2000 && c != 0xD7 && c != 0xF7;
}

bool HighScoreSprite::keyTyped(int key, std::string_view typed)
{
    if (!entering_)
        return false;
    if (key == backspaceKey) {
        if (name_.isEmpty())
            return false;
        setName(lang::String(std::string(platform::withoutLastCharacter(name_.view())).c_str()));
        return true;
    }
    if (key == returnKey) {
        storeEntry();
        return true;
    }
    const bool text = !typed.empty() && isNameText(typed);
    if (isNameFull() || (!text && !isNameCharacter(key)))
        return false;
    lang::String longer(name_);
    if (text)
        longer.append(typed.data(), static_cast<int>(typed.size()));
    else
        longer.append(static_cast<char>(key));
    setName(std::move(longer));
    return true;
}

bool HighScoreSprite::mouseMove(int x, int y)
{
    const int u = x - x_;
    const int v = y - y_;
    // Gives null for a missing button and for one in state 0, so the loop below cannot wake a
    // disabled button by setting state 1.
    auto enabled = [](ButtonSprite* button) { return button && button->getState() != 0 ? button : nullptr; };
    ButtonSprite* main = enabled(okButton_.get());
    if (!main)
        main = enabled(closeButton_.get());
    bool over = false;
    for (ButtonSprite* button : { main, enabled(clearButton_.get()) }) {
        if (!button)
            continue;
        const bool inside = button->contains(u, v);
        button->setState(inside ? 2 : 1);
        over = over || inside;
    }
    // True when the pointer is over something that reacts to a click. rowAt does its own shift, so
    // it takes x and y, not u and v.
    return over || (!entering_ && canWatch(rowAt(x, y)));
}

void HighScoreSprite::setReplayCheck(ReplayCheck check) { replayCheck_ = std::move(check); }

void HighScoreSprite::setPendingReplay(const lang::String& name) { pendingReplay_ = name; }

int HighScoreSprite::rowAt(int x, int y) const
{
    const int u = x - x_;
    const int v = y - y_;
    if (!rows_.contains(u, v))
        return -1;
    // With the rows starting at 215 and a row height of 15, v = 250 gives 35 / 15 = row 2.
    return (v - rows_.y) / rowHeight_;
}

std::vector<HighScoreSprite::WatchableRow> HighScoreSprite::watchableRows() const
{
    std::vector<WatchableRow> rows;
    if (entering_)
        return rows;
    // The rectangles are shifted back by x_, y_, the opposite of rowAt, so a point inside one of
    // them leads rowAt to the same row.
    for (int i = 0; i < shownPositions; ++i)
        if (Sprite* name = rowNames_[static_cast<size_t>(i)]; name && canWatch(i))
            rows.push_back({ name, lang::Rectangle(x_ + rows_.x, y_ + rows_.y + i * rowHeight_, rows_.width, rowHeight_) });
    return rows;
}

bool HighScoreSprite::canWatch(int row) const
{
    // The range test comes first because rowAt returns -1 outside the table, and that must not
    // reach getScore. Without a replay check no row can be watched.
    if (row < 0 || row >= shownPositions || !replayCheck_ || user_->getScore(row) < 0)
        return false;
    const lang::String& name = user_->getScoreReplay(row);
    return !name.isEmpty() && replayCheck_(name);
}

int HighScoreSprite::mouseUp(int x, int y)
{
    const int u = x - x_;
    const int v = y - y_;
    // While a name is being typed, only OK has an effect; other clicks count as handled and leave
    // the form as it is.
    if (entering_) {
        if (okButton_ && okButton_->hitTest(u, v)) {
            storeEntry();
            return entryStored;
        }
        return handled;
    }
    if (clearButton_ && clearButton_->hitTest(u, v)) {
        confirmClear();
        return handled;
    }
    if (closeButton_ && closeButton_->hitTest(u, v))
        return closed;
    if (const int row = rowAt(x, y); canWatch(row)) {
        // Kept before returning, since the result code alone does not say which replay was picked.
        chosenReplay_ = user_->getScoreReplay(row);
        return replayChosen;
    }
    return handled;
}

void HighScoreSprite::confirmClear()
{
    if (!owner_)
        return;
    lang::String question = loadText_ ? loadText_(clearQuestionText) : lang::String();
    lang::String title = loadText_ ? loadText_(clearTitleText) : lang::String();
    if (question.isEmpty())
        question = platform::translate(fallbackQuestion);
    // The question says what the answer costs, counted.
    int stored = 0;
    while (user_->getScore(stored) >= 0)
        ++stored;
    const std::string cost = platform::translatePlural("The one result in it will be lost.", "All %d results in it will be lost.",
        static_cast<unsigned long>(stored));
    question.append('\n');
    question.append(cost.c_str());
    if (title.isEmpty())
        title = fallbackTitle;
    if (!owner_->askYesNo(question, title))
        return;
    user_->clearScores();
    showTable();
}

void HighScoreSprite::setVisible(bool visible)
{
    if (visible) {
        markAllChanged();
        if (title_)
            title_->resume();
        // Showing the dialog reads the scores again, except when enterScore has already set up the
        // form, which showTable would throw away.
        if (!entering_)
            showTable();
    } else if (entering_) {
        // Leaving the dialog must not lose the result: it is stored with the
        // name typed so far, as OK would.
        storeEntry();
    }
    FancyContainer::setVisible(visible);
}

} // namespace brix
