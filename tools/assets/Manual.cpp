// SPDX-License-Identifier: MIT
#include "Manual.h"

#include "Screen.h"

namespace brix::assets {

// Returns the complete HTML manual as one string, with the given version placed in its footer. The
// page is a raw string literal, so quotes and line breaks in it stand as typed and only the
// closing parenthesis followed by the html delimiter ends it. The literal is copied into a string,
// its single marker is replaced, and the result goes to the caller, with no file access or shared
// state. Apart from the version everything is fixed prose: the levels, points, keys and paths it
// mentions are typed in by hand, so a change to the game's rules has to be repeated here.
std::string manualPage(std::string_view version)
{
    // One page, no scripts, no outside resources: it opens in any browser
    // from the disk, with or without a network.
    std::string page = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Brixfall manual</title>
<style>
  body { margin: 0; font: 16px/1.55 "Liberation Sans", Arial, Helvetica, sans-serif;
         background: #0b1a3a; color: #e8eefc; }
  main { max-width: 46em; margin: 0 auto; padding: 2em 1.5em 4em; }
  h1 { font-size: 2.4em; margin: 0 0 .2em; letter-spacing: .04em; color: #ffd75e;
       text-shadow: 0 3px 0 #7a4a00, 0 6px 14px rgba(0,0,0,.5); }
  h2 { margin-top: 1.8em; color: #9fd0ff; border-bottom: 1px solid #2a4a82; padding-bottom: .2em; }
  .lead { font-size: 1.15em; color: #c9d8f5; }
  table { border-collapse: collapse; width: 100%; margin: .6em 0; }
  th, td { text-align: left; padding: .35em .6em; border-bottom: 1px solid #203a6a; vertical-align: top; }
  th { color: #9fd0ff; font-weight: bold; }
  kbd { display: inline-block; min-width: 1.4em; padding: 0 .4em; border: 1px solid #5573ad;
        border-bottom-width: 3px; border-radius: 5px; background: #16306a; text-align: center;
        font: bold .9em "Liberation Mono", monospace; }
  code { font-family: "Liberation Mono", monospace; color: #ffe9a8; }
  .swatch { display: inline-block; width: .9em; height: .9em; border-radius: .2em; vertical-align: -.1em;
            margin-right: .3em; border: 1px solid rgba(255,255,255,.5); }
  footer { margin-top: 3em; color: #7f95c2; font-size: .9em; }
</style>
</head>
<body>
<main>
<h1>Brixfall</h1>
<p class="lead">Clear coloured blocks before the rising rows reach the top. Click a group of three or more
touching blocks of one colour to remove it; the blocks above fall into the gaps and empty columns close
toward the middle.</p>

<h2>How to play</h2>
<p>A new row fills in block by block along the bottom of the board, below the glowing line. When it is full it
is pushed up into the board, and the pace quickens as the levels go by. Each level lasts a number of rows,
shown in the <b>Rows</b> slot. The game ends when a push finds blocks in the top row.</p>
<p>Click the incoming row to push it up at once when you want more blocks to work with.</p>
<p>Every colour carries its own symbol, so the blocks can be told apart without their colours:</p>
<table>
<tr><th>Block</th><th>Symbol</th></tr>
<tr><td><span class="swatch" style="background:#e8453c"></span>Red</td><td>circle</td></tr>
<tr><td><span class="swatch" style="background:#3a7be0"></span>Blue</td><td>diamond</td></tr>
<tr><td><span class="swatch" style="background:#f5c518"></span>Yellow</td><td>triangle</td></tr>
<tr><td><span class="swatch" style="background:#2bb673"></span>Green</td><td>square, from level 4 on</td></tr>
</table>

<h2>Special blocks</h2>
<table>
<tr><th>Block</th><th>What a click does</th></tr>
<tr><td>Colour-clear block (a shimmering block of one colour)</td><td>Removes every block of its colour, every bomb
and every colour-clear block of that colour, however few there are.</td></tr>
<tr><td>Bomb (a black ball with a sparking fuse)</td><td>Blows up the blocks around it, about two cells in every
direction, stones included. It also joins any group it touches.</td></tr>
<tr><td>Paint block (a splash of all four colours)</td><td>Repaints the blocks around it in new colours.</td></tr>
<tr><td>Stone (rough grey rock)</td><td>Nothing: stones are removed only by bombs and changed only by paint.</td></tr>
</table>

<h2>Scoring</h2>
<p>The more blocks a click removes, the more each one is worth: one point each for the first three, then 3, 7,
13, 23, 38, 68 and finally 118 points a block for the largest groups. A big group (more than 14 blocks with
three colours, more than 11 with four) is multiplied by the level and, with four colours in play, again by ten.</p>
<p>When a level is finished, the empty cells of the board fill with sparkles worth the level number each, and
every row that was completely empty earns a row bonus. Clearing the whole board earns 10&nbsp;000 points for
each level.</p>
<p>After levels 2, 4, 6, 8, 10, 12, 14 and 16 comes a bonus stage: a picture made of blocks and 15 seconds to
clear as much of it as you can. Clearing it all earns a large bonus.</p>

<h2>Keys and buttons</h2>
<table>
<tr><th>Key</th><th>Action</th></tr>
<tr><td><kbd>P</kbd> or <kbd>F2</kbd></td><td>Pause the game; any key but <kbd>Esc</kbd> resumes it</td></tr>
<tr><td><kbd>F3</kbd></td><td>Sound and music on or off; a crossed-out speaker in the corner of the side panel says
the sound is off</td></tr>
<tr><td><kbd>Esc</kbd></td><td>Leave full-screen mode</td></tr>
<tr><td><kbd>4</kbd>, <kbd>8</kbd>, <kbd>0</kbd></td><td>Skip ahead to level 4, 8 or 12 while playing</td></tr>
<tr><td>Arrow keys (the keypad's too)</td><td>Move the cell cursor on the board; the first press shows it, moving the mouse
over the board hides it</td></tr>
<tr><td><kbd>Home</kbd>, <kbd>End</kbd></td><td>The cursor to the leftmost or rightmost column</td></tr>
<tr><td><kbd>Space</kbd> or <kbd>Return</kbd></td><td>Remove the group under the cursor, just as a click on it does</td></tr>
<tr><td><kbd>Page Up</kbd> or <kbd>Insert</kbd></td><td>Push the incoming row in at once</td></tr>
<tr><td><kbd>Tab</kbd>, <kbd>Shift</kbd>+<kbd>Tab</kbd></td><td>Move the yellow focus ring from the board to the buttons
beside it and back, or between the buttons of a dialog; the arrow keys move it too</td></tr>
<tr><td><kbd>Return</kbd> or <kbd>Space</kbd> on a button</td><td>Press the button the ring marks. When a screen or a
dialog opens, its main button has the ring: Play on the title, OK in name entry, Done or Close in a dialog</td></tr>
<tr><td><kbd>Esc</kbd> in a dialog</td><td>Close it as its Close or Back button does</td></tr>
<tr><td>Options sliders</td><td><kbd>Left</kbd> and <kbd>Right</kbd> move the ringed slider one step,
<kbd>Page Up</kbd> and <kbd>Page Down</kbd> a tenth; a click on a track moves its thumb a tenth toward the click</td></tr>
</table>
<p>A <b>gamepad</b> works as soon as it is plugged in: the left stick or the D-pad moves the cursor or the ring,
<b>A</b> removes a group or presses the ringed button (and is OK in name entry), <b>B</b> backs out of a dialog,
<b>X</b> or the right shoulder button pushes the row in, <b>Start</b> pauses and resumes and <b>Back</b> opens the
quit dialog. Unplugging a gamepad you have used pauses the game.</p>
<p>The group under the pointer (or the keyboard's cursor) <b>lights up</b> with the points a click would give for
it, colour-clear and bomb removals too; nothing lights up where a click would remove nothing.</p>
<p>When the next push would end the game, the columns at risk <b>glow red</b> from the top and the arrows of the
strip below the board turn red, with or without sound; remove blocks from those columns to end the danger.</p>
<p>The round buttons beside the board start, pause and resume a game, open the options, show these rules in the
game, and quit. In <b>Options</b> you set the volume of the sound effects and of the music, the level a new game
starts at (1, 4 or 8), and full-screen mode. The high-score table keeps the eight best results; type your name
(up to ten characters: letters of any alphabet, digits, spaces, <kbd>-</kbd>, <kbd>.</kbd> or <kbd>_</kbd>; the
name turns amber when it is full) when you reach it and press <kbd>Return</kbd>. With no name typed, the result takes the name you gave last,
or "Player". A row of the table can be clicked to watch that game again: "Replay" stands over the board, the
<b>Pause</b> button holds the watch, <b>Help</b> and <b>Options</b> open with it held, and <b>Quit</b> (or
<kbd>Esc</kbd>) takes you back to the table.</p>

<h2>Where settings and scores are kept</h2>
<p>Settings and the high-score table are kept in one file,
<code>$XDG_CONFIG_HOME/Orbelwick/TandrifelBrixfall.reg</code> (that is
<code>~/.config/Orbelwick/TandrifelBrixfall.reg</code> when <code>XDG_CONFIG_HOME</code> is not set). It is a plain
text file in the REGEDIT4 format and is rewritten safely each time a setting changes, so a crash never leaves it
half written. Delete it to start afresh.</p>
<p>The picture behind the board can be your own: add a string value <code>"backdrop"</code> to that file naming a
GIF, PNG or JPEG file (640 by 480 pixels looks best) in the game's data folder, the one holding
<code>TDBrixfall.dat</code> (<code>~/.local/share/brixfall</code> when installed for you alone), for example
<code>"backdrop"="my-picture.jpg"</code>. Without it, or when the picture cannot be read, the game's own backdrop
is shown.</p>

<footer>Brixfall @VERSION@ is free software under the MIT licence: you may use, copy, change and share it, as the
<code>LICENSE</code> file that comes with it says. The pictures, sounds and music of the game are made by its own build
from its source code and are covered by the same licence.</footer>
</main>
</body>
</html>
)html";
    // These nine characters must match the spelling in the footer exactly. They should occur once
    // in the page, because the search below stops at the first match: a second marker would reach
    // the reader as it stands, and one placed earlier, say in the head, would take the version and
    // leave the footer unfilled. Anyone who renames the marker has to change it both here and in
    // the text. The view refers to a string literal, which lasts as long as the program, so it
    // owns nothing.
    const std::string_view marker = "@VERSION@";
    // Works in place, and the version may be shorter or longer than the marker: "1.2" turns nine
    // characters into three, so the page shrinks by six and the footer reads "Brixfall 1.2 is free
    // software". An empty version just removes the marker. If the marker is gone from the text,
    // find returns npos and replace throws std::out_of_range, so no page without its version line
    // is returned. The version is inserted as it is, without HTML escaping, so it has to be plain
    // UTF-8 text without markup characters. Its characters are copied, and the caller's view is
    // needed only during this call.
    page.replace(page.find(marker), marker.size(), version);
    // The caller owns the string and shares nothing with later calls. It starts directly with the
    // doctype, because the literal opens on that same line; a line break after the opening
    // parenthesis would become the first character of the page. It ends with a newline after the
    // closing html tag. The text holds no date or other changing value, so the same version always
    // gives the same bytes.
    return page;
}

} // namespace brix::assets
