/*
 * Plays one scripted game on the headless window system with the test data and writes the screen
 * at chosen moments as picture files. A canvas subclass replaces the clock with a number the
 * script moves on, so the game's time follows the ticks and not the wall clock. The script loads
 * the images and builds the screen itself, then presses buttons, sends keys and edits the board to
 * reach one state after another. The order of the steps matters, because each wait counts on the
 * state that the steps before it lead to.
 */
#include "TempSettings.h"
#include "app/AssetLoader.h"
#include "build/BuildSettings.h"
#include "game/BrixfallCanvas.h"
#include "graphics/GraphicsW.h"
#include "platform/headless_backend.h"
#include "platform/window_system.h"
#include "resources/ResourceFile.h"
#include "shell/AudioClip.h"
#include "shell/Event.h"
#include "shell/Frame.h"
#include "shell/StaticSetup.h"
#include <gtest/gtest.h>
#include <cstdio>
using namespace brix;
namespace {
class Shot : public BrixfallCanvas {
public:
    void markStarted() { started_ = true; }
    // Time stands still unless the script adds to now, so the same steps see the same times in
    // each run.
    uint32_t tickCount() const override { return now; }
    bool pointerInside() override { return true; }
    void openAddress(const std::string&) override {}
    void showCursor(bool) override {}
    uint32_t now = 1000;
};
void dump(Shot& c, const char* name)
{
    // Painting comes before the pixels are read, so that the picture shows the sprites as they
    // stand at this call and not as they were last painted.
    c.invalidate(nullptr);
    c.paintSprites();
    Image* im = c.offscreen();
    std::string path = std::string("/tmp/bx/s_") + name + ".ppm";
    FILE* f = fopen(path.c_str(), "wb");
    fprintf(f, "P6 %d %d 255\n", im->getWidth(), im->getHeight());
    for (int i = 0; i < im->getWidth() * im->getHeight(); ++i) {
        // A pixel word holds alpha, red, green and blue from the top byte down, while a P6 picture
        // takes three bytes a pixel, so the alpha is dropped: 0xFF102030 is written as 10 20 30.
        uint32_t p = im->getPixels()[i];
        unsigned char rgb[3] = { (unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p };
        fwrite(rgb, 1, 3, f);
    }
    fclose(f);
}
}
TEST(Shots, All)
{
    auto backend = std::make_unique<platform::HeadlessBackend>();
    backend->setDesktop({ 1280, 1024, 32 }, { 0, 0, 1280, 1000 });
    platform::WindowSystem system(std::move(backend));
    StaticSetup statics(system, {});
    currentResourceFile = lang::make<ResourceFile>(lang::String(BRIX_TEST_DATA_DIR "/TDBrixfall.dat"));
    test::TempSettings settings;
    auto frame = lang::make<Frame>();
    frame->create(nullptr, lang::Rectangle(0, 0, 640, 480));
    auto c = lang::make<Shot>();
    c->create(frame.get(), lang::Rectangle(0, 0, 640, 480));
    c->init(BRIX_TEST_DATA_DIR, settings.user(), "+datfile", -1);
    std::vector<lang::Ref<Image>> images;
    std::atomic<bool> cancelled { false };
    const lang::StringArray& names = c->getImageNames();
    for (int i = 0; i < names.length(); ++i) {
        const lang::String* e = names.at(i);
        // An empty name still takes a place, as null, so that the images after it keep their
        // positions in the list.
        if (!e || e->isEmpty()) { images.push_back(nullptr); continue; }
        lang::String n = e->startsWith("*") ? e->substring(1) : *e;
        // A pack appends its images at this point of the list, so positions are counted in images
        // and not in names.
        if (n.endsWith(".bin")) appendImagePack(inDirectory(BRIX_TEST_DATA_DIR, n), build::packScramble, cancelled, images);
        else images.push_back(loadNamedImage(n, BRIX_TEST_DATA_DIR, settings.user()));
    }
    // Sized by the images loaded, since a pack can make their number differ from that of the
    // names.
    auto arr = lang::make<ImageArray>((int)images.size());
    for (size_t i = 0; i < images.size(); ++i) arr->set((int)i, images[i].get());
    std::vector<lang::Ref<AudioClip>> clips; for (int i = 0; i < 25; ++i) clips.push_back(lang::make<AudioClip>());
    { auto g = c->getGraphics(); c->update(*g); g->dispose(); }
    c->buildScreen(*arr, clips);
    c->markStarted();
    // The clock moves on 33 ms after each tick, so tick(60) covers 1980 ms of game time.
    auto tick = [&](int n) { for (int i = 0; i < n; ++i) { c->tick(); c->now += 33; } };
    // Presses 5 pixels inside the sprite's corner, plus an offset. For a button in a dialog the
    // offset is the dialog's own position, because the button's coordinates count from the dialog.
    auto press = [&](Sprite* s, int dx = 0, int dy = 0) { c->onPress(s->getX() + dx + 5, s->getY() + dy + 5); };
    tick(5); dump(*c, "title");
    press(c->screen().optionsButton.get(), 20, 20); tick(3); dump(*c, "options");
    { auto* o = c->screen().optionsDialog.get(); press(o->getCloseButton(), o->getX(), o->getY()); } tick(3);
    press(c->screen().instructionsButton.get(), 20, 20); tick(3); dump(*c, "help");
    { auto* d = c->screen().instructionsDialog.get(); press(d->getNextButton(), d->getX(), d->getY()); tick(3); dump(*c, "help2");
      press(d->getCloseButton(), d->getX(), d->getY()); } tick(3);
    press(c->screen().playButton.get(), 20, 10); tick(10); dump(*c, "getready");
    while (c->state() != 1) tick(1);
    tick(60); dump(*c, "playing");
    // end the level with the top rows cleared
    Board& b = *c->board();
    // Emptying the rows from 4 on leaves room for the row still to be pushed; the loop below
    // counts off the others until one is left.
    for (int r = 4; r < b.rows(); ++r) for (int col = 0; col < b.columns(); ++col) b.setCell(col, r, -1);
    for (int col = 0; col < b.columns(); ++col) c->display()->showCell(col, 0), c->display()->showCell(col,4);
    while (c->levels().rowsLeft() > 1) c->levels().rowPushed();
    while (c->state() != 4) tick(1);
    tick(12); dump(*c, "fill");
    while (c->state() != 5) tick(1);
    tick(20); dump(*c, "drop");
    while (c->state() != 14) tick(1);
    tick(60); dump(*c, "panel");
    press(c->screen().continueButton.get(), 20, 10);
    while (c->state() != 12) tick(1);
    while (c->state() != 1) tick(1);
    // skip to level 4 then finish for a bonus stage
    auto key = [&](int k) { auto e = lang::make<Event>(Event::KEY_PRESS, c.get()); e->key = k; c->keyDown(*e, k); };
    key('4'); tick(2);
    for (int r = 4; r < b.rows(); ++r) for (int col = 0; col < b.columns(); ++col) b.setCell(col, r, -1);
    for (int r = 0; r < b.rows(); ++r) for (int col = 0; col < b.columns(); ++col) c->display()->showCell(col, r);
    while (c->levels().rowsLeft() > 1) c->levels().rowPushed();
    while (c->state() != 14) tick(1);
    while (c->state() != 11) tick(1);
    tick(20); dump(*c, "bonusintro");
    while (c->state() != 1) tick(1);
    tick(100); dump(*c, "bonus");
    // One jump of 16 seconds runs the stage's time out, where ticks alone would need about 485.
    c->now += 16000; tick(1); tick(20); dump(*c, "timeup");
    while (c->state() != 14) tick(1);
    tick(60); dump(*c, "panel2");
    press(c->screen().continueButton.get(), 20, 10);
    while (c->state() != 1) tick(1);
    for (int col = 0; col < 3; ++col) b.setCell(col, 1, 2);
    key('p'); tick(3); dump(*c, "paused"); key('x');
    press(c->screen().quitButton.get(), 20, 20); tick(3); dump(*c, "quit");
    press(c->screen().quitBackButton.get(), 20, 10); tick(3);
    // Neighbouring cells get different values, 0 and 1 in turn, and every row from 1 on is full,
    // which leads to the game's end.
    for (int r = 1; r < b.rows(); ++r) for (int col = 0; col < b.columns(); ++col) b.setCell(col, r, (col + r) % 2);
    while (c->state() != 2) tick(1);
    tick(15); dump(*c, "gameover");
    while (c->state() != 0) tick(1);
    tick(5); dump(*c, "scores");
    for (char ch : std::string("Ada")) key(ch);
    tick(30); dump(*c, "scores_typed");
    // 13 is the carriage return, which ends the typed name.
    key(13); tick(5); dump(*c, "scores_table");
    c->dispose();
}
