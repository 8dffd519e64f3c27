// SPDX-License-Identifier: MIT
#include "DialogFixtures.h"
#include "SpriteFixtures.h"

#include "platform/audio/audio_mixer.h"
#include "shell/Audio.h"
#include "shell/AudioClip.h"
#include "sprites/ButtonSprite.h"
#include "sprites/OptionsSprite.h"
#include "sprites/TextSprite.h"
#include "support/audio_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace brix;

namespace {

// Drives the options dialog with presses, drags and ticks and checks its controls, the sound, the
// stored settings and what it asks of its owner. The fixture starts audio on a silent driver,
// makes two playable clips and opens a User on a temporary home. A test then calls make, which
// builds a dialog from the settings stored at that moment, so they have to be set first. Volumes
// are whole pixels from 0 to 242, and the x of a thumb is the left end of its track plus the
// volume.
constexpr int dialogX = 100;
constexpr int dialogY = 80;
// The x of each thumb at volume 0. The effects thumb thus moves between 60 and 302 and the music
// thumb between 80 and 322. The two tracks start at different places so that mixing them up is
// noticed.
constexpr int effectsTrack = 60;
constexpr int musicTrack = 80;
constexpr int thumbWidth = 10;
constexpr int thumbHeight = 20;

// Three numbers of another element, then the dialog's 45.
const std::vector<int32_t> layoutNumbers = {
    7,
    7,
    7,
    3,
    1,
    1,
    0,
    2,
    350,
    10,   // close button: grid, frames of states 2, 1, 0, position
    3,
    1,
    1,
    0,
    2,
    300,
    260,  // scores button
    40,
    230,
    42,
    232,         // full-screen box, check mark
    3,
    1,
    1,
    0,
    2,
    100,
    100,  // start level 1
    3,
    1,
    1,
    0,
    2,
    140,
    100,  // start level 4
    3,
    1,
    1,
    0,
    2,
    180,
    100,  // start level 8
    360,
    290,                 // version text
    effectsTrack,
    0,
    musicTrack,
    0,
};

// The dialog against the real audio kit on SDL's silent driver, with a
// settings store of its own.
class OptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.path().empty());
        // Has to come before startAudio, because SDL reads the variable when its audio is
        // initialised. Without it the test would need a real sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(startAudio(nullptr, -1, false));
        user = home.openUser();

        // One image of another element first, then the dialog's eight.
        images.push_back(test::makeFilled(5, 5, 0xFF00FF00));
        // The dialog takes its images by position, so this order is part of the contract. The
        // unused one must stay in the list, or thumb and start-level images would each move up one
        // place.
        images.push_back(test::makeFilled(400, 300, 0xFF203040)); // backdrop
        images.push_back(test::makeSheet(3, 1, 30, 20));          // close
        images.push_back(test::makeSheet(3, 1, 30, 20));          // scores
        images.push_back(test::makeFilled(20, 20, 0xFFFFFFFF));   // box
        images.push_back(test::makeFilled(16, 16, 0xFF00C000));   // check mark
        images.push_back(test::makeFilled(1, 1, 0xFFFF0000));     // not used
        images.push_back(test::makeFilled(thumbWidth, thumbHeight, 0xFFC0C0C0)); // thumb
        images.push_back(test::makeSheet(3, 1, 30, 20));          // start level
        // imagePointers does not own anything. The references in images keep the pictures alive
        // for as long as the dialogs are built from them.
        for (auto& image : images)
            imagePointers.push_back(image.get());

        // Long enough for a clip to be still playing when a test asks, shortly after it was
        // started.
        const int frames = platform::mixRate * 2; // two seconds
        const auto tone = audiotest::wav(audiotest::sine(frames, 1, platform::mixRate, 440, 6000), 1, platform::mixRate);
        audio.write("tone.wav", tone);
        // The same file is loaded twice on purpose. Two clips have their own volume and playing
        // state, so a test can tell which preview was used.
        sound = loadAudioClip("tone.wav", true, lang::String(audio.path().c_str()));
        music = loadAudioClip("tone.wav", true, lang::String(audio.path().c_str()));
        ASSERT_TRUE(sound->hasHandle());
    }
    // The fixture's members live on until after TearDown. Dialog and clips are therefore released
    // by hand, so that the fixture gives them up while audio is still running.
    void TearDown() override
    {
        dialog = nullptr;
        sound = nullptr;
        music = nullptr;
        stopAudio();
    }

    lang::Ref<OptionsSprite> make()
    {
        // Both indices start behind the data of another element, one image and three numbers. The
        // constructor moves them past what it has read, so the element after it could go on from
        // there; the two checks below hold it to that.
        int imageIndex = 1;
        int layoutIndex = 3;
        auto made = lang::make<OptionsSprite>(*user, imagePointers, imageIndex, music.get(), sound.get(), layoutNumbers,
            layoutIndex, &owner);
        EXPECT_EQ(imageIndex, 1 + OptionsSprite::imageCount);
        EXPECT_EQ(layoutIndex, 3 + OptionsSprite::layoutCount);
        made->setLocation(dialogX, dialogY);
        return made;
    }

    // Canvas points of a dialog child.
    static int xOn(const Sprite& s) { return dialogX + s.getX() + s.getWidth() / 2; }
    static int yOn(const Sprite& s) { return dialogY + s.getY() + s.getHeight() / 2; }
    // This dialog acts on the press and not on the release, so mouseDown alone is enough to work a
    // button.
    int press(const Sprite& s) { return dialog->mouseDown(xOn(s), yOn(s)); }

    // Grabs a thumb in its middle and drags the pointer by dx.
    void drag(const Sprite& thumb, int dx, bool release = true)
    {
        // The point is fixed before the press. The thumb moves during the drag, so asking for its
        // middle again later would add the movement twice.
        const int x = xOn(thumb);
        const int y = yOn(thumb);
        dialog->mouseDown(x, y);
        dialog->mouseDrag(x + dx, y);
        if (release)
            dialog->mouseUp(x + dx, y);
    }

    static platform::AudioMixer& mixer() { return audioMixer(); }

    test::TempHome home;
    audiotest::TempDir audio;
    lang::Ref<User> user;
    std::vector<lang::Ref<Image>> images;
    std::vector<Image*> imagePointers;
    test::FakeOwner owner;
    lang::Ref<AudioClip> sound;
    lang::Ref<AudioClip> music;
    lang::Ref<OptionsSprite> dialog;
};

} // namespace

TEST_F(OptionsTest, WithNothingStoredTheControlsShowTheDefaults)
{
    dialog = make();
    EXPECT_EQ(dialog->getWidth(), 400);
    EXPECT_EQ(dialog->getHeight(), 300);
    // Without stored values the effects volume is 242, the top of the range, and the music volume
    // 202. That puts the thumbs at 60 + 242 = 302 and 80 + 202 = 282.
    EXPECT_EQ(dialog->getEffectsThumb()->getX(), effectsTrack + 242);
    // The layout numbers have 0 next to the x of each track, yet the thumbs stand at 150 and 202.
    // Their heights are set by the dialog itself.
    EXPECT_EQ(dialog->getEffectsThumb()->getY(), 150);
    EXPECT_EQ(dialog->getMusicThumb()->getX(), musicTrack + 202);
    EXPECT_EQ(dialog->getMusicThumb()->getY(), 202);
    EXPECT_EQ(dialog->getStartLevelButton(0)->getState(), 2);
    EXPECT_EQ(dialog->getStartLevelButton(1)->getState(), 1);
    EXPECT_EQ(dialog->getStartLevelButton(2)->getState(), 1);
    EXPECT_FALSE(dialog->getCheckMark()->isVisible());
    EXPECT_EQ(dialog->getCloseButton()->getState(), 1);
    EXPECT_EQ(dialog->getCloseButton()->getX(), 350);
    EXPECT_EQ(dialog->getScoresButton()->getY(), 260);
    EXPECT_EQ(dialog->getVersionText()->getText(), "1.10");
    EXPECT_EQ(dialog->getVersionText()->getX(), 360);
    // The backdrop, Close, the scores button, the box, the check mark, three start levels, the
    // version text and two thumbs. The hidden check mark is counted as well.
    EXPECT_EQ(dialog->getChildCount(), 11);
    EXPECT_EQ(dialog->getChild(0)->getWidth(), 400) << "the backdrop is painted first";

    // In full screen the check mark is on from the start.
    owner.fullscreen = true;
    // A second dialog is built because this is about the state at construction; how an open dialog
    // follows the frame has its own test.
    EXPECT_TRUE(make()->getCheckMark()->isVisible());
}

TEST_F(OptionsTest, StoredSettingsPlaceTheControls)
{
    struct Case {
        int effects, music, startLevel;
        int effectsX, musicX;
        std::vector<int> levelStates;
    };
    // Stored numbers are not trusted to be in range: 5000 is shown as 242 and -20 as 0. Start
    // level 5 belongs to none of the three buttons for 1, 4 and 8, so none is marked as chosen.
    const Case cases[] = {
        { 100, 30, 8, effectsTrack + 100, musicTrack + 30, { 1, 1, 2 } },
        { 0, 242, 4, effectsTrack, musicTrack + 242, { 1, 2, 1 } },
        { 5000, -20, 5, effectsTrack + 242, musicTrack, { 1, 1, 1 } }, // off the slider: at its ends; no such level
    };
    for (const Case& c : cases) {
        user->setInt("VOLUMEFX", c.effects);
        user->setInt("VOLUMEMUSIC", c.music);
        user->setInt("STARTLEVEL", c.startLevel);
        // Settings are read on construction, so each case builds its dialog after storing its
        // values.
        dialog = make();
        EXPECT_EQ(dialog->getEffectsThumb()->getX(), c.effectsX) << c.effects;
        EXPECT_EQ(dialog->getMusicThumb()->getX(), c.musicX) << c.music;
        std::vector<int> states;
        for (int i = 0; i < 3; ++i)
            states.push_back(dialog->getStartLevelButton(i)->getState());
        EXPECT_EQ(states, c.levelStates) << c.startLevel;
    }
}

TEST_F(OptionsTest, TheEffectsThumbStopsAtTheEndsOfItsTrack)
{
    dialog = make();
    Sprite& thumb = *dialog->getEffectsThumb();
    // Far beyond the left end, so the thumb has to stop at volume 0. The mixer must have the same
    // value at once, without the dialog being hidden first.
    drag(thumb, -1000);
    EXPECT_EQ(thumb.getX(), effectsTrack);
    EXPECT_EQ(dialog->getEffectsVolume(), 0);
    EXPECT_EQ(mixer().effectsVolume(), 0);
    EXPECT_FALSE(dialog->isDragging());

    drag(thumb, 1000);
    EXPECT_EQ(thumb.getX(), effectsTrack + 242);
    EXPECT_EQ(dialog->getEffectsVolume(), 242);
    EXPECT_EQ(mixer().effectsVolume(), 242);

    // The grab point stays under the pointer in between.
    drag(thumb, -42);
    // The thumb was grabbed in its middle at volume 242, so 42 pixels to the left give 200. If the
    // thumb jumped to put its edge under the pointer, the result would be off by 5.
    EXPECT_EQ(dialog->getEffectsVolume(), 200);
    EXPECT_EQ(thumb.getY(), 150);
    EXPECT_EQ(dialog->getMusicThumb()->getX(), musicTrack + 202) << "the other thumb stays";
}

// A press on a track beside its thumb moves the thumb a page toward the
// press, and no further than the press; the volume follows at once.
TEST_F(OptionsTest, APressOnATrackMovesItsThumbAPageTowardIt)
{
    struct Case {
        bool music;
        int startVolume;
        int pressVolume;        // where on the track, as the volume a thumb centred there would have
        int endVolume;
    };
    const Case cases[] = {
        { false, 242, 0, 242 - OptionsSprite::pageStep },
        { false, 100, 240, 100 + OptionsSprite::pageStep },
        { false, 100, 110, 110 },      // closer than a page: onto the point
        { false, 10, 0, 0 },
        { true, 202, 0, 202 - OptionsSprite::pageStep },
        { true, 230, 242, 242 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.music ? "music " : "effects ") << c.startVolume << " -> " << c.pressVolume);
        // Only the volume under test is stored anew. The other keeps what an earlier case left, so
        // it is read from the dialog before the press and compared with itself afterwards.
        user->setInt(c.music ? "VOLUMEMUSIC" : "VOLUMEFX", c.startVolume);
        dialog = make();
        Sprite& thumb = c.music ? *dialog->getMusicThumb() : *dialog->getEffectsThumb();
        const int track = c.music ? musicTrack : effectsTrack;
        const int other = c.music ? dialog->getEffectsVolume() : dialog->getMusicVolume();
        // Half a thumb width is added because the thumb is to end up centred on the press. For
        // pressVolume 110 on the effects track the canvas x is 100 + 60 + 110 + 5 = 275, and a
        // thumb centred there has volume 110.
        EXPECT_EQ(dialog->mouseDown(dialogX + track + c.pressVolume + thumbWidth / 2, yOn(thumb)), OptionsSprite::inside);
        EXPECT_FALSE(dialog->isDragging());
        EXPECT_EQ(c.music ? dialog->getMusicVolume() : dialog->getEffectsVolume(), c.endVolume);
        EXPECT_EQ(c.music ? dialog->getEffectsVolume() : dialog->getMusicVolume(), other) << "the other stays";
        // The mixer has a volume for effects alone. Music volume is set on the clips, so there is
        // nothing to compare for it here.
        if (!c.music) {
            EXPECT_EQ(mixer().effectsVolume(), c.endVolume);
        }
    }
    // Off the track's line nothing moves.
    dialog = make();
    const int before = dialog->getEffectsVolume();
    // Within the length of the track but 5 pixels above the thumb's top edge, so it must count as
    // a press on the backdrop.
    dialog->mouseDown(dialogX + effectsTrack + 20, dialogY + OptionsSprite::effectsThumbY - 5);
    EXPECT_EQ(dialog->getEffectsVolume(), before);
}

TEST_F(OptionsTest, TheMusicThumbPreviewsOnTheMusicClip)
{
    dialog = make();
    Sprite& thumb = *dialog->getMusicThumb();
    const int x = xOn(thumb);
    const int y = yOn(thumb);
    EXPECT_EQ(dialog->mouseDown(x, y), OptionsSprite::inside);
    // A press alone starts the music, unlike the effects preview, which waits for the first move.
    EXPECT_TRUE(music->isPlaying());
    // 202 - 102 = 100, and the playing clip gets the new volume during the drag, not on release.
    EXPECT_TRUE(dialog->mouseDrag(x - 102, y));
    EXPECT_EQ(music->volume(), 100);
    EXPECT_EQ(thumb.getX(), musicTrack + 100);
    EXPECT_EQ(thumb.getY(), 202);
    // Movement is measured from the grab point, so this is 202 + 500, held at 242. The release
    // then moves the thumb once more by its own position, here down to 0.
    dialog->mouseDrag(x + 500, y);
    EXPECT_EQ(music->volume(), 242);
    EXPECT_EQ(dialog->mouseUp(x - 2000, y), 0);
    EXPECT_EQ(music->volume(), 0);
    EXPECT_EQ(thumb.getX(), musicTrack);
    EXPECT_FALSE(dialog->isDragging());
    EXPECT_EQ(sound->volume(), -1) << "the effects preview is not touched";
    // The mixer still has the effects volume it started with: neither opening the dialog nor
    // dragging the music thumb has changed it.
    EXPECT_EQ(mixer().effectsVolume(), 255);

    // A move without a press moves nothing.
    dialog->mouseDrag(x + 100, y);
    EXPECT_EQ(thumb.getX(), musicTrack);
}

TEST_F(OptionsTest, TheEffectsPreviewPlaysUnlessPlayingAndAgainOnRelease)
{
    dialog = make();
    Sprite& thumb = *dialog->getEffectsThumb();
    const int x = xOn(thumb);
    const int y = yOn(thumb);
    dialog->mouseDown(x, y);
    EXPECT_FALSE(sound->isPlaying()) << "a press alone plays nothing";
    dialog->mouseDrag(x - 10, y);
    ASSERT_TRUE(sound->isPlaying());
    // A clip played afresh gets another channel, so comparing channels shows whether the preview
    // went on or was started again. isPlaying would be true in both cases.
    const int channel = sound->channel();
    dialog->mouseDrag(x - 20, y);
    EXPECT_EQ(sound->channel(), channel) << "a playing preview is not started over";
    dialog->mouseUp(x - 20, y);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_NE(sound->channel(), channel) << "the release plays it afresh";
    // The thumb started at 242 and was moved 20 pixels to the left.
    EXPECT_EQ(mixer().effectsVolume(), 222);
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(OptionsTest, AStartLevelIsStoredTheMomentItIsClicked)
{
    dialog = make();
    EXPECT_EQ(press(*dialog->getStartLevelButton(1)), OptionsSprite::inside);
    // Read through a newly opened User, so the value must already have been saved by the press;
    // the dialog has not been hidden yet.
    EXPECT_EQ(home.openUser()->getInt("STARTLEVEL", 0), 4);
    // The three buttons work as one choice: picking one puts it in state 2 and the one chosen
    // before back to 1.
    EXPECT_EQ(dialog->getStartLevelButton(0)->getState(), 1);
    EXPECT_EQ(dialog->getStartLevelButton(1)->getState(), 2);
    EXPECT_EQ(dialog->getStartLevelButton(2)->getState(), 1);

    press(*dialog->getStartLevelButton(2));
    EXPECT_EQ(home.openUser()->getInt("STARTLEVEL", 0), 8);
    EXPECT_EQ(dialog->getStartLevelButton(1)->getState(), 1);
    EXPECT_EQ(dialog->getStartLevelButton(2)->getState(), 2);
}

TEST_F(OptionsTest, TheFullScreenBoxStoresAndAsksTheFrameToSwitch)
{
    dialog = make();
    ButtonSprite& box = *dialog->getFullscreenBox();
    press(box);
    EXPECT_EQ(home.openUser()->getInt("FULLSCREEN", -1), 1);
    // The owner records each request, so this also shows that one press asks exactly once.
    EXPECT_EQ(owner.requests, (std::vector<bool> { true }));
    EXPECT_TRUE(dialog->getCheckMark()->isVisible());

    press(box);
    // The default of -1 tells a stored 0 from a setting that is missing.
    EXPECT_EQ(home.openUser()->getInt("FULLSCREEN", -1), 0);
    EXPECT_EQ(owner.requests, (std::vector<bool> { true, false }));
    EXPECT_FALSE(dialog->getCheckMark()->isVisible());
}

TEST_F(OptionsTest, TheCheckMarkFollowsWhatTheFrameReallyIs)
{
    dialog = make();
    // A switch that fails leaves the check mark off, with the wish stored.
    owner.switches = false;
    press(*dialog->getFullscreenBox());
    // The wish and the present state are kept apart: the setting is what the player asked for, the
    // check mark what the owner reports.
    EXPECT_EQ(user->getInt("FULLSCREEN", -1), 1);
    EXPECT_FALSE(dialog->getCheckMark()->isVisible());

    // A switch from elsewhere (Escape leaves full screen) shows on the next tick.
    owner.fullscreen = true;
    lang::Rectangle out;
    lang::Region region;
    // The dialog learns of the change by asking its owner during update; nothing notifies it. out
    // and region are there because the call needs them and are not looked at.
    dialog->update(1, out, region);
    EXPECT_TRUE(dialog->getCheckMark()->isVisible());
    owner.fullscreen = false;
    dialog->update(2, out, region);
    EXPECT_FALSE(dialog->getCheckMark()->isVisible());
}

TEST_F(OptionsTest, HidingStoresTheVolumesShown)
{
    dialog = make();
    // These clips have no sound loaded. They serve to show that a volume reaches every clip passed
    // to addMusic, not just the preview clip given to the constructor.
    std::vector<lang::Ref<AudioClip>> musics;
    for (int i = 0; i < 3; ++i) {
        musics.push_back(lang::make<AudioClip>());
        dialog->addMusic(musics.back().get());
    }
    // Nothing was dragged, so hiding has to store the defaults 242 and 202 as well. Afterwards
    // they no longer depend on a default.
    dialog->setVisible(false);
    EXPECT_EQ(home.openUser()->getInt("VOLUMEFX", -1), 242);
    EXPECT_EQ(home.openUser()->getInt("VOLUMEMUSIC", -1), 202);
    EXPECT_EQ(mixer().effectsVolume(), 242);
    for (auto& clip : musics)
        EXPECT_EQ(clip->volume(), 202);

    dialog->setVisible(true);
    // 242 - 142 leaves 100 for the effects and 202 - 152 leaves 50 for the music.
    drag(*dialog->getEffectsThumb(), -142);
    drag(*dialog->getMusicThumb(), -152);
    dialog->setVisible(false);
    EXPECT_EQ(home.openUser()->getInt("VOLUMEFX", -1), 100);
    EXPECT_EQ(home.openUser()->getInt("VOLUMEMUSIC", -1), 50);
    for (auto& clip : musics)
        EXPECT_EQ(clip->volume(), 50);

    // Showing again keeps the thumbs where they were left.
    dialog->setVisible(true);
    EXPECT_EQ(dialog->getEffectsVolume(), 100);
    EXPECT_EQ(dialog->getMusicVolume(), 50);
}

TEST_F(OptionsTest, HidingStopsAMusicPreviewTheDialogStarted)
{
    dialog = make();
    drag(*dialog->getMusicThumb(), -10);
    // The preview goes on after the thumb is released, which is why hiding has to stop it.
    ASSERT_TRUE(music->isPlaying());
    dialog->setVisible(false);
    EXPECT_FALSE(music->isPlaying());

    // Music the game plays itself is left alone.
    dialog->setVisible(true);
    // Here the test starts the clip, not the dialog. The preview from before must have been
    // forgotten when the dialog was hidden, or this second hiding would stop the music too.
    music->play();
    dialog->setVisible(false);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(OptionsTest, PressesAnswerWhatTheyHit)
{
    dialog = make();
    EXPECT_EQ(press(*dialog->getCloseButton()), OptionsSprite::closePressed);
    EXPECT_EQ(press(*dialog->getScoresButton()), OptionsSprite::scoresPressed);
    EXPECT_EQ(dialog->mouseDown(dialogX + 5, dialogY + 5), OptionsSprite::inside);
    EXPECT_EQ(dialog->mouseDown(dialogX - 5, dialogY + 5), OptionsSprite::outside);
    // The dialog is 400 wide, so x runs from 0 to 399 and 400 is the first column outside.
    EXPECT_EQ(dialog->mouseDown(dialogX + 400, dialogY + 5), OptionsSprite::outside);

    // While a banner is up the game turns the scores button off: then it is
    // not there to be pressed, nor lit by the pointer.
    ButtonSprite& scores = *dialog->getScoresButton();
    scores.setState(0);
    // The press falls through to the dialog and answers inside, not outside, so a button that is
    // off does not make a hole in the dialog.
    EXPECT_EQ(press(scores), OptionsSprite::inside);
    EXPECT_FALSE(dialog->mouseDrag(xOn(scores), yOn(scores)));
    EXPECT_EQ(scores.getState(), 0);
}

TEST_F(OptionsTest, ThePointerLightsTheButtonsAndAsksForTheHandOverControls)
{
    dialog = make();
    ButtonSprite& close = *dialog->getCloseButton();
    // mouseDrag also serves as the plain pointer move when no thumb is held. It then lights
    // buttons, and it answers true where the hand is to be shown.
    EXPECT_TRUE(dialog->mouseDrag(xOn(close), yOn(close)));
    EXPECT_EQ(close.getState(), 2);
    EXPECT_FALSE(dialog->mouseDrag(dialogX + 5, dialogY + 5));
    EXPECT_EQ(close.getState(), 1);
    // These controls ask for the hand as the buttons do. Close must stay in state 1 meanwhile, as
    // the pointer is not on it.
    const std::vector<const Sprite*> controls = { dialog->getFullscreenBox(), dialog->getEffectsThumb(),
        dialog->getMusicThumb(), dialog->getStartLevelButton(2) };
    for (const Sprite* control : controls)
        EXPECT_TRUE(dialog->mouseDrag(xOn(*control), yOn(*control)));
    EXPECT_EQ(close.getState(), 1);
    // A drag keeps the hand wherever the pointer goes.
    drag(*dialog->getEffectsThumb(), 0, false);
    // The same point answered false a few lines above. It answers true now because the thumb is
    // still held: the drag before it ended without a release.
    EXPECT_TRUE(dialog->mouseDrag(dialogX + 5, dialogY + 5));
}

// The dialog closes by a press of one of its buttons, with the pointer on
// it: that button must not come back lit when the dialog opens again
// somewhere the pointer is not.
TEST_F(OptionsTest, AButtonLitAsTheDialogClosesIsNotLitWhenItOpensAgain)
{
    dialog = make();
    dialog->setVisible(true);
    for (ButtonSprite* button : { dialog->getScoresButton(), dialog->getCloseButton() }) {
        dialog->mouseDrag(xOn(*button), yOn(*button));
        ASSERT_EQ(button->getState(), 2);
        // No pointer event comes between hiding and showing, so the light has to be taken off by
        // the change of visibility itself and not by a later move.
        dialog->setVisible(false);
        dialog->setVisible(true);
        EXPECT_EQ(button->getState(), 1);
    }
}
