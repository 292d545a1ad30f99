// The story, step by step. Each row: number, entry, tick (none for a wait step), the time
// threshold in seconds since markTime (or the end condition), and the next step (0 = leave).
// The Dutch caption comes first, as PickText takes it.
#include <cmath>

#include "shell/exact_math.h"
#include "story/intro.h"

namespace {

using plat::RGB;
// Each key must match the backdrop colour of the picture it is used with, or that backdrop is
// painted along with the figure. M is the shared key; the others serve single pictures or small
// groups, such as KingBlue for king.gif and Black for the vehicles.
const plat::Rgb M = keyColour, Black = RGB(0, 0, 0), White = RGB(255, 255, 255), Grey = RGB(88, 88, 88),
                KingBlue = RGB(0, 64, 128), MagazineGreen = RGB(0, 128, 0);

// Loads p and copies it keyed; x and y are computed after the load, so they may use tw and th.
template <class X, class Y>
void Key(Intro& s, const std::string& p, X x, Y y, plat::Rgb key) {
  // The load has to come first: x and y are callables evaluated on the next line, and tw() and
  // th() measure whatever TMP holds at that moment. Evaluated earlier, they would give the size of
  // the previous picture.
  s.LoadScenePicture(p);
  s.BlitKeyed(x(s), y(s), key);
}

// The cabin with a figure standing on its floor line.
void Cabin(Intro& s, const std::string& figure, double x, plat::Rgb key) {
  // C leaves inorvanto.gif in TMP, so FloorLine gives that picture's bottom edge: with H = 768 and
  // a height of 272 it is (768 + 272) / 2 = 520. It is parked in sceneLevel before the figure
  // replaces TMP. A call therefore overwrites sceneLevel, and a step that moves something
  // afterwards must set its own start value.
  s.C("inorvanto.gif");
  s.sceneLevel = int16_t(s.FloorLine());
  s.LoadScenePicture(figure);
  // The figure's height is subtracted from the parked floor line, so figures of different heights
  // all stand on the same line. x is the figure's left edge and is not adjusted for its width.
  s.BlitKeyed(x, s.sceneLevel - s.th(), key);
}

// The keyed counterpart of PaintCentred: what is already on the canvas shows through where the
// picture has the key colour, so the background has to be painted before this call.
void Centre(Intro& s, const std::string& p, plat::Rgb key) {
  Key(s, p, [](Intro& i) { return (i.W() - i.tw()) / 2.0; }, [](Intro& i) { return (i.H() - i.th()) / 2.0; }, key);
}

// Chapter 11's two views.
void PrincessView(Intro& s) {
  // Reads sceneLevel as the left edge of alienback.gif, which is where step 13's slide left it.
  // Steps 14 to 22 must leave sceneLevel alone, or the figure jumps between two views.
  s.ClearScreen();
  s.L("sit1.gif");
  Key(s, "alienback.gif", [](Intro& i) { return double(i.sceneLevel); }, [](Intro& i) { return i.Label1.top - i.th(); }, Grey);
}
// Shows the opposite view without touching sceneLevel, so that PrincessView can put its figure
// back in the same place.
void AlienView(Intro& s) {
  s.ClearScreen();
  s.L("sit2.gif");
}

// Serves as a tick, not an entry: PaintScrolled takes its offset from the clock, so the background
// moves only when it is painted again. The keyed picture goes on top afterwards, as the background
// would cover it.
void DriftingUfo(Intro& s) {
  s.ClearScreen();
  s.S("space.gif");
  Centre(s, "UFO.gif", M);
}

// Chapter 45: the hero on the alien planet, a figure standing at H/2 + 130.
void OnPlanet(Intro& s, const std::string& figure, bool centred) {
  // Repaints the background first, which wipes the previous figure where the two overlap. The
  // figure's height is taken off H/2 + 130, so its feet stay on one line: with H = 768 that line
  // is 514, and a figure 200 high starts at 314.
  s.C("space.gif");
  s.LoadScenePicture(figure);
  s.BlitKeyed(centred ? (s.W() - s.tw()) / 2.0 : s.W() / 2.0 + 200 - s.tw(), s.H() / 2.0 + 130 - s.th(), M);
}

// Relies on sceneIndex being the hero choice 0 or 1 that BeginBij sets: 61 gives 0 and "Quillon",
// -61 gives 1 and "Mr Zarvell". It cannot be used after DrawBand, which leaves 51 in sceneIndex.
std::string OtherHero(const Intro& s) { return s.sceneIndex == 1 ? "Mr Zarvell" : "Quillon"; }

// Makes an entry that only changes the caption and leaves the canvas as the step before painted
// it. The lambda captures nothing, which is what lets it convert to the plain function pointer in
// StoryStep.
#define CAPTION(nl, en) [](Intro& s) { s.SetCaption(nl, en); }

const StoryStep kScript[] = {
    // The opening: the maker's credit, then the title, each fading against a blue glow.
    {1, nullptr,
     [](Intro& s) {
       // The band goes first because it paints over the text of the previous tick. Its middle line
       // has blue equal to sceneLevel while the text has grey 255 - sceneLevel, so the text
       // brightens as the glow fades.
       s.DrawBand(s.sceneLevel);
       // The offset from the middle is set by hand for each language, so a changed text needs a
       // new number.
       s.PrintFaded(s.trans.PickText("KELVANE PRESENTEERT", "KELVANE PRESENTS..."),
                    s.W() / 2.0 - (s.trans.language != 0 ? 380 : 332), s.H() / 2.0 - 19, 20);
       // StartOpening sets 255, and 47 ticks of 5 bring it to exactly 20. The end condition tests
       // for equality, so the start value, the step size and the end value have to agree; a step
       // that skips 20 would not end there.
       s.sceneLevel = int16_t(s.sceneLevel - 5);
     },
     0, [](const Intro& s) { return s.sceneLevel == 20; }, 2},
    {2, nullptr,
     [](Intro& s) {
       s.DrawBand(s.sceneLevel);
       // There is no entry, so the level carries on from the 20 that step 1 ended with. It climbs
       // by 5 to exactly 255 in 47 ticks, which reverses the fade: the glow returns and the title
       // darkens.
       s.PrintFaded("ORVANTO", s.W() / 2.0 - 303, s.H() / 2.0 - 45, 48);
       s.sceneLevel = int16_t(s.sceneLevel + 5);
     },
     0, [](const Intro& s) { return s.sceneLevel == 255; }, 3},

    // Chapter 3, the abduction.
    {3,
     [](Intro& s) {
       s.ClearScreen();
       // Needed when the opening runs on into this step, since steps 1 and 2 end on sceneLevel and
       // set no time mark. When the chapter is started by BeginBij, the mark is simply set again.
       s.MarkTime();
       // The constructor leaves the caption at -2W, outside the screen, and this is the script's
       // one call that places it. L also depends on it, because it stands pictures on Label1.top.
       s.PlaceCaption();
       s.SetCaption("Het was een koele zomeravond.", "It was a cool summer night.");
       s.C("palace.gif");
     },
     nullptr, 3, nullptr, 4},
    {4, CAPTION("De prinses was haar tanden aan het poetsen.", "The princess was brushing her teeth."),
     [](Intro& s) {
       s.C("toothbrush.gif");
       Key(s, "hand.gif", [](Intro& i) { return i.x0() + 109 + 7 * exact::Cos(5 * i.Clock()); },
           [](Intro& i) { return i.H() / 2.0 + 136 - i.th(); }, M);
     },
     7, nullptr, 5},
    {5,
     [](Intro& s) {
       s.SetCaption("Het leek een heel gewone nacht te worden.", "It seemed to be just a normal night.");
       s.sceneLevel = 200;
     },
     [](Intro& s) {
       s.sceneLevel = int16_t(s.sceneLevel - 3);
       s.C("bed.gif");
       Key(s, "side.gif", [](Intro& i) { return i.x0() + i.sceneLevel; }, [](Intro& i) { return i.H() / 2.0 + 136 - i.th(); }, M);
     },
     10, nullptr, 6},
    {6,
     [](Intro& s) {
       s.SetCaption("Maar toen de koning zijn dochter de volgende ochtend wilde wekken...",
                    "But when the king wanted to wake his daughter the next morning...");
       s.ClearScreen();
       s.C("king.gif");
     },
     nullptr, 14, nullptr, 7},
    {7,
     [](Intro& s) {
       s.SetCaption("... was ze verdwenen.", "... she had disappeared.");
       s.C("bed.gif");
       Key(s, "king.gif", [](Intro& i) { return i.x0() + 125; }, [](Intro& i) { return i.H() / 2.0 + 136 - i.th(); }, KingBlue);
     },
     nullptr, 17, nullptr, 8},
    {8,
     [](Intro& s) {
       s.SetCaption("Later bleek dat er die nacht een UFO was gezien. Was de prinses ontvoerd?",
                    "Later it turned out that a UFO had been seen that night. Had the princess been abducted?");
       s.C("palace.gif");
       Key(s, "UFO.gif", [](Intro& i) { return i.x0() + 20; }, [](Intro& i) { return i.H() / 2.0 - 150; }, M);
     },
     nullptr, 19, nullptr, 9},
    {9,
     [](Intro& s) {
       Centre(s, "magazine.gif", MagazineGreen);
       s.RepaintCaption();
     },
     nullptr, 22, nullptr, 10},
    {10,
     [](Intro& s) {
       s.ClearScreen();
       s.L("thoughts.gif");
       s.SetCaption("Nu dachten twee jongens precies hetzelfde. Als zij de prinses zouden redden, mochten ze "
                    "waarschijnlijk met haar trouwen.",
                    "Now two guys thought exactly the same. If they would save the princess, they might probably "
                    "marry her.");
     },
     nullptr, 28, nullptr, 0},

    // Chapter 11, the princess in the UFO.
    {11, nullptr, DriftingUfo, 3, nullptr, 12},
    {12,
     [](Intro& s) {
       s.SetCaption("Hè? Waar ben ik?", "Huh? Where am I?");
       s.LoadScenePicture("sit1.gif");
       // Clears the canvas only; the picture loaded on the line before stays in TMP for
       // PaintOnCaption.
       s.ClearScreen();
       s.PaintOnCaption();
     },
     nullptr, 6, nullptr, 13},
    {13,
     [](Intro& s) {
       s.SetCaption("", "");
       // Loaded here only for its width, from which the next line takes the left edge of the
       // centred picture. With W = 1024 and a width of 369 that is 327.5, rounded to the even 328.
       s.LoadScenePicture("sit1.gif");
       s.sceneLevel = int16_t(Nearest((s.W() - s.tw()) / 2.0));
     },
     [](Intro& s) {
       s.L("sit1.gif");
       Key(s, "alienback.gif", [](Intro& i) { return double(i.sceneLevel); }, [](Intro& i) { return i.Label1.top - i.th(); }, Grey);
       // One pixel to the right per tick, about 128 pixels in the 2 seconds this step lasts. The
       // final value is kept on purpose for PrincessView.
       s.sceneLevel = int16_t(s.sceneLevel + 1);
     },
     8, nullptr, 14},
    {14, [](Intro& s) { AlienView(s); s.SetCaption("Welkom, aardbewoner.", "Welcome, Earthling."); }, nullptr, 11, nullptr, 15},
    {15, [](Intro& s) { PrincessView(s); s.SetCaption("Wie zijn jullie?", "Who are you?"); }, nullptr, 14, nullptr, 16},
    {16, [](Intro& s) { AlienView(s); s.SetCaption("Wij zijn buitenaardse wezens.", "We are aliens."); }, nullptr, 17, nullptr, 17},
    {17,
     [](Intro& s) {
       PrincessView(s);
       s.SetCaption("Ja, dat zie ik. Maar waar komen jullie vandaan?", "Yes, I can see that. But where are you from?");
     },
     nullptr, 20, nullptr, 18},
    {18,
     [](Intro& s) {
       AlienView(s);
       s.SetCaption("Zeg prinses, dit is gewoon een flauw spelletje met een goedkoop verhaal. Zulke details doen er niet toe.",
                    "Say princess, this is just a silly game with a cheap story. Such details are not important.");
     },
     nullptr, 25, nullptr, 19},
    {19,
     [](Intro& s) {
       PrincessView(s);
       s.SetCaption("O. Mag ik weten waarom ik ontvoerd ben?", "Oh. May I know why I have been abducted?");
     },
     nullptr, 28, nullptr, 20},
    {20,
     [](Intro& s) {
       AlienView(s);
       s.SetCaption("Wij zijn heel lelijk, we hebben het hele heelal afgezocht naar schoonheid en jij leek ons erg mooi.",
                    "We are very ugly we have searched the whole universe for beauty and you seemed to be very beautiful.");
     },
     nullptr, 33, nullptr, 21},
    {21,
     [](Intro& s) {
       PrincessView(s);
       s.SetCaption("Dat klopt. Prinsessen in computerspellen zijn altijd mooi. Maar wat gaan jullie met me doen?",
                    "That's true. Princesses in computer games are always beautiful. But what are you gonna do with me?");
     },
     nullptr, 37, nullptr, 22},
    {22,
     [](Intro& s) {
       AlienView(s);
       s.SetCaption("Je gewoon gevangenhouden. Waar zijn gemene buitenaardse wezens anders voor?",
                    "Just keeping you as a prisoner. What else are mean aliens for?");
     },
     nullptr, 41, nullptr, 23},
    {23,
     CAPTION("Wacht maar af. Er is vast al iemand onderweg om mij te redden.",
             "Just you wait. There's probably already someone on his way to rescue me."),
     DriftingUfo, 44, nullptr, 0},

    // Chapter 24, a hungry hero.
    {24, nullptr,
     [](Intro& s) {
       s.ClearScreen();
       s.S("space.gif");
       // Vehicle follows the hero choice: BeginBij(24) leaves sceneIndex 0 and gives orvanto4.gif,
       // BeginBij(-24) sets it to 1 and gives orvanto2.gif.
       Centre(s, s.Vehicle(), Black);
     },
     3, nullptr, 25},
    {25,
     [](Intro& s) {
       // Digit makes the file name "0thinks.gif" or "1thinks.gif", so both pictures must exist for
       // the chapter to work with either hero.
       Cabin(s, s.Digit() + "thinks.gif", s.W() / 2.0, M);
       s.SetCaption("Hmm... Ik krijg honger. Maar wat eten astronauten eigenlijk?",
                    "Hmm... I'm getting hungry. But what do astronauts eat?");
     },
     nullptr, 6, nullptr, 26},
    {26, CAPTION("Hmm...", "Hmm..."), nullptr, 8, nullptr, 27},
    {27,
     [](Intro& s) {
       Cabin(s, "big_mac" + s.Digit() + ".gif", s.W() / 2.0 - 40, M);
       s.SetCaption("Ach, wat maakt het uit... Ik ben geen astronaut.", "Ah, whatever... I'm not an astronaut.");
     },
     nullptr, 11, nullptr, 28},
    {28,
     [](Intro& s) {
       s.SetCaption("", "");
       // Has to be set here, because Cabin in step 27 left its floor line in sceneLevel.
       s.sceneLevel = 200;
     },
     [](Intro& s) {
       s.sceneLevel = int16_t(s.sceneLevel - 14);
       s.ClearScreen();
       s.S("space.gif");
       Centre(s, s.Vehicle(), Black);
       // Must remain the last load of the tick, since the end condition reads tw() from it. As
       // sceneLevel falls by 14 the picture moves right, and the step ends once its right edge
       // reaches the middle: with a width of 60, the tenth tick gives 200 - 140 = 60.
       Key(s, "orvanto5.gif", [](Intro& i) { return i.W() / 2.0 - i.sceneLevel; }, [](Intro& i) { return (i.H() - i.th()) / 2.0; }, Black);
     },
     0, [](const Intro& s) { return s.sceneLevel <= s.tw(); }, 29},
    {29,
     [](Intro& s) {
       Cabin(s, "feet.gif", s.W() / 2.0, White);
       s.SetCaption("Au! Wat is er gebeurd?", "Ouch! What happened?");
       // Step 28 ended on a position, and time was still counted from the chapter's start, already
       // past 11 seconds. Without a new mark, the thresholds 2, 5 and 9 would be met at once and
       // those captions would flash by.
       s.MarkTime();
     },
     nullptr, 2, nullptr, 30},
    {30,
     [](Intro& s) {
       s.C("loser.gif");
       s.SetCaption("Hallo... Contact? Met Vovad. Is alles in orde?", "Hello... Contact? This is Vovad speaking. Is everything okay?");
     },
     nullptr, 5, nullptr, 31},
    {31,
     [](Intro& s) {
       Cabin(s, "feet.gif", s.W() / 2.0, White);
       s.SetCaption("Alles in orde? Nee, mijn hamburger ligt op de grond. Trouwens, heb jij een UFO gezien?",
                    "Everything okay? No, my burger is on the floor. By the way, have you seen a UFO?");
     },
     nullptr, 9, nullptr, 32},
    {32,
     [](Intro& s) {
       s.C("loser.gif");
       s.SetCaption("Ja, een paar uur geleden. Ik denk dat hij naar het noorden ging.",
                    "Yes, a couple of hours ago. I think it went to the north.");
     },
     nullptr, 12, nullptr, 33},
    {33,
     [](Intro& s) {
       Cabin(s, "feet.gif", s.W() / 2.0, White);
       s.SetCaption("Het noorden? In de ruimte? Nou ja... Toch bedankt.", "North? In space? Well... Thanks anyway.");
     },
     nullptr, 15, nullptr, 34},
    {34,
     [](Intro& s) {
       s.SetCaption("Doei!", "Bye!");
       // Replaces the floor line that Cabin stored in step 33, so both vehicles start from the
       // middle.
       s.sceneLevel = 0;
     },
     [](Intro& s) {
       s.C("space.gif");
       Key(s, s.Vehicle(), [](Intro& i) { return (i.W() - i.tw()) / 2.0 - i.sceneLevel; }, [](Intro& i) { return i.H() / 2.0 - i.th(); }, Black);
       // The upper picture ends at H/2 and this one begins at H/2 + 2, so they pass without
       // touching. They part by 5 pixels each per tick, and the step ends after 33 ticks, when
       // sceneLevel is 165.
       Key(s, "orvanto5.gif", [](Intro& i) { return (i.W() - i.tw()) / 2.0 + i.sceneLevel; }, [](Intro& i) { return i.H() / 2.0 + 2; }, Black);
       s.sceneLevel = int16_t(s.sceneLevel + 5);
     },
     0, [](const Intro& s) { return s.sceneLevel > 160; }, 0},

    // Chapter 35, the two heroes meet.
    {35, nullptr,
     [](Intro& s) {
       s.ClearScreen();
       s.S("space.gif");
       Centre(s, "orvanto4.gif", Black);
       // In this chapter sceneIndex is a position, not the hero choice: BeginBij starts it at 180.
       // That is why the steps up to 43 name "0in.gif" and "1in.gif" outright instead of using
       // Digit.
       s.sceneIndex = int16_t(s.sceneIndex - 6);
       // Loaded last because the end condition uses its width: the step ends when the picture has
       // passed the point where it is centred. With a width of 120 the limit is -60, reached on
       // tick 41 at 180 - 246 = -66.
       Key(s, "orvanto2.gif", [](Intro& i) { return i.W() / 2.0 + i.sceneIndex; }, [](Intro& i) { return (i.H() + i.th()) / 2.0; }, Black);
     },
     0, [](const Intro& s) { return s.sceneIndex < -s.tw() / 2.0; }, 36},
    {36,
     [](Intro& s) {
       // Starts the chapter's time count, as step 35 ended on a position and BeginBij sets no mark
       // for 35.
       s.MarkTime();
       s.ClearScreen();
       s.C("0in.gif");
       s.SetCaption("Jeetje, ik zie een hoop mensen in de ruimte.", "Gosh, I see a lot of people in space.");
     },
     nullptr, 3, nullptr, 37},
    {37, [](Intro& s) { s.C("1in.gif"); s.SetCaption("Wat doe jij hier zelf eigenlijk?", "What are you doing here yourself?"); },
     nullptr, 5, nullptr, 38},
    {38, [](Intro& s) { s.C("0in.gif"); s.SetCaption("Ik ga de prinses redden.", "I'm going to save the princess."); }, nullptr, 7,
     nullptr, 39},
    {39, [](Intro& s) { s.C("1in.gif"); s.SetCaption("Jij ook?", "You too?"); }, nullptr, 9, nullptr, 40},
    {40,
     [](Intro& s) {
       s.C("0in.gif");
       s.SetCaption("Ik ben al jaren verliefd op haar. Dit is mijn kans om haar voor mij te winnen.",
                    "I've already been in love with her for years. This is my chance to get her for me.");
     },
     nullptr, 12, nullptr, 41},
    {41,
     [](Intro& s) {
       s.C("1in.gif");
       s.SetCaption("Ik ben bang dat jouw droom niet uitkomt. Ik ga de prinses redden.",
                    "I'm afraid that your dream won't come true. I will save the princess.");
     },
     nullptr, 15, nullptr, 42},
    {42,
     [](Intro& s) {
       s.C("0in.gif");
       s.SetCaption("O ja? Dan moet je eerst mijn raketten zien te overleven!", "Oh yeah? Then you first have to survive my missiles!");
     },
     nullptr, 18, nullptr, 43},
    {43,
     [](Intro& s) {
       s.C("1in.gif");
       s.SetCaption("Daag je me uit? Goed, laten we om de prinses vechten!", "Are you challenging me? Okay, let's fight for the princess!");
     },
     nullptr, 22, nullptr, 44},
    {44,
     [](Intro& s) {
       // This step is entered from step 43 and also from step 68, so it sets its own level instead
       // of relying on what came before.
       s.sceneLevel = 255;
       s.ClearScreen();
       s.SetCaption("", "");
     },
     [](Intro& s) {
       // Overwrites sceneIndex and so loses the hero choice that chapter 61 arrives with. That
       // does no harm here, because the story is left after this step.
       s.DrawBand(s.sceneLevel);
       s.PrintFaded("ZARVELL VS. QUILLON", s.W() / 2.0 - 170, s.H() / 2.0 - 19, 20);
       // 255 is divisible by 3, so the level lands on exactly 0 after 85 ticks, as the equality
       // test requires.
       s.sceneLevel = int16_t(s.sceneLevel - 3);
     },
     0, [](const Intro& s) { return s.sceneLevel == 0; }, 0},

    // Chapter 45, the aliens on their planet.
    {45, nullptr,
     [](Intro& s) {
       s.C("space.gif");
       // Painted in order from back to front: the planet covers the background, the UFO stands
       // before the planet, and the vehicle comes last, in front of both.
       Key(s, "planet.gif", [](Intro& i) { return i.W() / 2.0 - 230; }, [](Intro& i) { return i.H() / 2.0 + 130 - i.th(); }, White);
       Key(s, "UFO.gif", [](Intro& i) { return i.W() / 2.0 - 224; }, [](Intro& i) { return i.H() / 2.0 + 115 - i.th(); }, M);
       Key(s, s.Vehicle(), [](Intro& i) { return i.W() / 2.0 + i.sceneLevel; }, [](Intro& i) { return i.H() / 2.0 + 100; }, Black);
       // BeginBij starts the level at 170, and 60 ticks of 6 bring it to -190, where the step
       // ends. The vehicle is drawn before the level drops, so its last position is W/2 - 184.
       s.sceneLevel = int16_t(s.sceneLevel - 6);
     },
     0, [](const Intro& s) { return s.sceneLevel <= -190; }, 46},
    {46,
     [](Intro& s) {
       s.C("space.gif");
       Key(s, "alienside.gif", [](Intro& i) { return i.W() / 2.0 - 200; }, [](Intro& i) { return i.H() / 2.0 + 130 - i.th(); }, M);
       s.LoadScenePicture(s.Digit() + "thinks.gif");
       // Places the right edge at W/2 + 200, mirroring the left edge of the other figure at W/2 -
       // 200, whatever the width of the picture.
       s.BlitKeyed(s.W() / 2.0 + 200 - s.tw(), s.H() / 2.0 + 130 - s.th(), M);
       s.SetCaption("Hallo aardbewoner. Heb jij misschien benzine? Onze brandstof is op.",
                    "Hi Earthling. Do you perhaps have gasoline? We're out of fuel.");
       // Neither BeginBij(45) nor step 45 sets a mark, so the times of steps 46 to 60 are counted
       // from here.
       s.MarkTime();
     },
     nullptr, 3, nullptr, 47},
    {47,
     [](Intro& s) {
       OnPlanet(s, s.Digit() + "thinks.gif", true);
       s.SetCaption("Hebben jullie de prinses ontvoerd?", "Have you guys abducted the princess?");
     },
     nullptr, 5, nullptr, 48},
    {48, [](Intro& s) { OnPlanet(s, "alienside.gif", true); s.SetCaption("Ja. Hoezo?", "Yes. Why?"); }, nullptr, 7, nullptr, 49},
    {49, [](Intro& s) { OnPlanet(s, "brave" + s.Digit() + ".gif", true); s.SetCaption("Ik kom haar redden!", "I've come to save her!"); },
     nullptr, 10, nullptr, 50},
    {50,
     [](Intro& s) {
       OnPlanet(s, s.Digit() + "thinks.gif", true);
       s.SetCaption("Maar... In goedkope computerspellen heeft de held altijd een pistool!",
                    "But... In cheap computer games the hero always has a gun!");
     },
     nullptr, 13, nullptr, 51},
    {51,
     [](Intro& s) {
       s.ClearScreen();
       s.C("pow.gif");
       s.SetCaption("Hmm... Is dat niet een beetje TE goedkoop?", "Hmm... Isn't that a little TOO cheap?");
     },
     nullptr, 16, nullptr, 52},
    {52, [](Intro& s) { s.ClearScreen(); s.C("gun.gif"); s.SetCaption("Zo is het beter!", "That's better!"); }, nullptr, 18, nullptr, 53},
    {53,
     [](Intro& s) {
       s.SetCaption("O... Wat ben ik dapper!", "Oh... Brave me!");
       s.sceneLevel = 1;
     },
     [](Intro& s) {
       // The two shooting pictures alternate every tick.
       s.sceneLevel = int16_t(1 - s.sceneLevel);
       // NumberText puts a blank before the number, and that blank belongs to the file name: with
       // sceneIndex 0 the names are "shoot1 0.gif" and "shoot1 1.gif". NumberDigits would drop it
       // and the files would not be found.
       OnPlanet(s, "shoot" + std::to_string(s.sceneIndex + 1) + Trans::NumberText(s.sceneLevel) + ".gif", true);
     },
     21, nullptr, 54},
    {54,
     [](Intro& s) {
       s.SetCaption("Ik kijk even in de UFO.", "I'll look inside the UFO.");
       s.C("space.gif");
       Key(s, "dead.gif", [](Intro& i) { return i.W() / 2.0 - 220; }, [](Intro& i) { return i.H() / 2.0 + 130 - i.th(); }, M);
       Key(s, "brave" + s.Digit() + ".gif", [](Intro& i) { return i.W() / 2.0; }, [](Intro& i) { return i.H() / 2.0 + 130 - i.th(); }, M);
     },
     nullptr, 24, nullptr, 55},
    {55,
     [](Intro& s) {
       s.SetCaption("Hoi knapperd. Kom je me redden?", "Hi pretty guy. Have you come to rescue me?");
       s.ClearScreen();
       s.C("sit1.gif");
     },
     nullptr, 27, nullptr, 56},
    {56,
     [](Intro& s) {
       s.SetCaption("Reken maar! Wauw, in het echt ben je nog mooier dan op tv.",
                    "You bet! Wow, in reality you look even better than on television.");
       s.ClearScreen();
       // Here too the blank from NumberText is part of the name, "excited 0.gif" or "excited
       // 1.gif"; step 73 spells the second one out.
       s.C("excited" + Trans::NumberText(s.sceneIndex) + ".gif");
     },
     nullptr, 31, nullptr, 57},
    {57,
     [](Intro& s) {
       s.SetCaption("Heb je wat kleren meegenomen? Ik voel me een beetje ongemakkelijk in mijn nachtpon.",
                    "Have you brought some clothes? I feel a little uncomfortable in my nightwear.");
       s.ClearScreen();
       s.C("head.gif");
     },
     nullptr, 35, nullptr, 58},
    {58, [](Intro& s) { s.SetCaption("Dit kun je aantrekken!", "You can wear this!"); s.ClearScreen(); s.C("bikini.gif"); }, nullptr, 38,
     nullptr, 59},
    {59, [](Intro& s) { s.SetCaption("Seksist!", "Pervert!"); s.ClearScreen(); s.C("head.gif"); }, nullptr, 40, nullptr, 60},
    {60,
     CAPTION("Hoe dan ook, laten we snel teruggaan naar de aarde om daar te trouwen.",
             "Anyway, let's return quickly to Earth, where we can get married."),
     nullptr, 43, nullptr, 0},

    // Chapter 61, the rematch.
    {61,
     [](Intro& s) {
       s.ClearScreen();
       s.SetCaption("En prinses, heb je nog wat kleren gevonden?", "And princess, have you found some clothes?");
       Cabin(s, s.Digit() + "thinks.gif", s.W() / 2.0, M);
       // BeginBij runs this entry itself but sets no mark for 61, so the chapter has to start its
       // own time count.
       s.MarkTime();
     },
     nullptr, 3, nullptr, 62},
    {62,
     [](Intro& s) {
       s.ClearScreen();
       s.L("hip.gif");
       s.SetCaption("Ja, het is nogal bloot voor een prinses, maar ik moet natuurlijk wel sexy zijn.",
                    "Yes, it's quite revealing for a princess, but of course I have to be sexy.");
     },
     nullptr, 7, nullptr, 63},
    {63,
     [](Intro& s) {
       s.ClearScreen();
       Cabin(s, "brave" + s.Digit() + ".gif", s.W() / 2.0, M);
       s.SetCaption("Ik klaag niet! Trouwens, laten we even uit het raam kijken.",
                    "I'm not complaining! By the way, let's look through the window.");
     },
     nullptr, 11, nullptr, 64},
    {64, [](Intro& s) { s.ClearScreen(); s.L("hip.gif"); s.SetCaption("Waarom?", "Why?"); }, nullptr, 13, nullptr, 65},
    {65,
     [](Intro& s) {
       s.ClearScreen();
       s.C(s.Digit() + "in.gif");
       // The picture follows the chosen hero and the caption names the other one: with sceneIndex
       // 0 it shows "0in.gif" and mentions Quillon.
       s.SetCaption("Anders kan ik niet zien dat " + OtherHero(s) + " voorbij vliegt.",
                    "If I don't, I can't see whether " + OtherHero(s) + " is flying near us.");
     },
     nullptr, 16, nullptr, 66},
    {66,
     [](Intro& s) {
       s.ClearScreen();
       // OtherDigit switches to the opponent's picture for his reply; step 67 returns to the
       // chosen hero and step 68 to the opponent again.
       s.C(s.OtherDigit() + "in.gif");
       s.SetCaption("Precies. Ik ben heelhuids uit mijn neergestorte ruimte-orvanto gekomen, en nu neem ik wraak!",
                    "That's right. I could get out of my crashed space orvanto safe, so now I will have revenge!");
     },
     nullptr, 20, nullptr, 67},
    {67, [](Intro& s) { s.ClearScreen(); s.C(s.Digit() + "in.gif"); s.SetCaption("Moet ik jou nou weer verslaan?", "I have to beat you again?"); },
     nullptr, 23, nullptr, 68},
    {68,
     [](Intro& s) {
       s.ClearScreen();
       s.C(s.OtherDigit() + "in.gif");
       s.SetCaption("Ik heb mijn voertuig flink verbeterd. Deze keer krijg je ervan langs!",
                    "I've really improved my vehicle. This time I'll kick your bloody ass!");
     },
     nullptr, 26, nullptr, 44},

    // Chapter 69, the ending for the second hero.
    {69,
     [](Intro& s) {
       s.ClearScreen();
       s.SetCaption("", "");
       s.C("space.gif");
       Key(s, "orvanto1.gif", [](Intro& i) { return i.W() / 2.0 + 60; }, [](Intro& i) { return (i.H() - i.th()) / 2.0; }, Black);
       // Subtracting the width fixes the right edge at W/2 - 80, which leaves 140 pixels between
       // it and the vehicle's left edge at W/2 + 60.
       Key(s, "Earth.gif", [](Intro& i) { return i.W() / 2.0 - i.tw() - 80; }, [](Intro& i) { return (i.H() - i.th()) / 2.0; }, M);
       s.MarkTime();
     },
     nullptr, 2, nullptr, 70},
    {70, [](Intro& s) { s.ClearScreen(); s.L("hip.gif"); s.SetCaption("Gelukkig zijn we bijna thuis.", "Fortunately, we're almost home."); },
     nullptr, 5, nullptr, 71},
    {71,
     [](Intro& s) {
       s.ClearScreen();
       // The hero is written out because BeginBij(69) leaves sceneIndex at 0, for which Digit
       // would choose the other picture.
       Cabin(s, "brave1.gif", s.W() / 2.0, M);
       s.SetCaption("Inderdaad, bijna. Laten we eerst de liefde bedrijven. Ik heb je niet voor niets gered.",
                    "Indeed, almost. Let's first make love. I haven't saved you for nothing.");
     },
     nullptr, 9, nullptr, 72},
    {72, [](Intro& s) { s.ClearScreen(); s.L("hip.gif"); s.SetCaption("Jij bent erg eerlijk. Ik hou van jouw stijl!", "You're very honest. I like your style!"); },
     nullptr, 12, nullptr, 73},
    {73,
     [](Intro& s) {
       s.ClearScreen();
       s.C("inorvanto.gif");
       // The steps of Cabin are written out here because the key is known only after the figure is
       // loaded. As there, the floor line must be taken while TMP still holds the cabin.
       s.sceneLevel = int16_t(s.FloorLine());
       s.LoadScenePicture("excited 1.gif");
       int64_t own = s.TMP.GetPixel(0, 0);  // keyed by the colour of its own top-left pixel
       // A negative pixel value is not used as a colour; M takes its place.
       s.BlitKeyed(s.W() / 2.0, s.sceneLevel - s.th(), own < 0 ? M : plat::Rgb(own));
       s.SetCaption("Het leven is geweldig!!!", "Life is great!!!");
     },
     nullptr, 15, nullptr, 0},

    // Chapter 76, the ending for the first hero.
    {76,
     [](Intro& s) {
       s.ClearScreen();
       s.SetCaption("", "");
       s.sceneLevel = 160;
     },
     [](Intro& s) {
       s.C("space.gif");
       Key(s, "Earth.gif", [](Intro& i) { return i.W() / 2.0 - i.tw() - 80; }, [](Intro& i) { return (i.H() - i.th()) / 2.0; }, M);
       // Painted after the Earth, so the vehicle passes in front of it. The first position is W/2
       // + 10; the level falls by 6 to -2 after 27 ticks, and the last one drawn is W/2 - 146.
       Key(s, "orvanto4.gif", [](Intro& i) { return i.W() / 2.0 + i.sceneLevel - 150; }, [](Intro& i) { return (i.H() - i.th()) / 2.0; }, Black);
       s.sceneLevel = int16_t(s.sceneLevel - 6);
     },
     0, [](const Intro& s) { return s.sceneLevel < 0; }, 77},
    {77,
     [](Intro& s) {
       // Step 76 ends on a position and sets no mark, so the 3, 7 and 10 seconds of the last steps
       // are counted from here.
       s.MarkTime();
       s.ClearScreen();
       s.L("hip.gif");
       s.SetCaption("We zijn thuis. Laten we snel trouwen!", "We're home. Let's get married quickly!");
     },
     nullptr, 3, nullptr, 78},
    {78,
     [](Intro& s) {
       s.ClearScreen();
       s.SetCaption("We gaan samen in het paleis wonen en over het land regeren.",
                    "We will live together in the palace and reign the country.");
       s.C("palace.gif");
       // Despite its extension this file goes through LoadScenePicture like the others, and is
       // keyed over the palace painted just before.
       Centre(s, "end2.dat", M);
     },
     nullptr, 7, nullptr, 79},
    {79, [](Intro& s) { s.ClearScreen(); s.SetCaption("Maar eerst... De huwelijksnacht!", "But first... The wedding night!"); s.C("hb.gif"); },
     nullptr, 10, nullptr, 0},
};

#undef CAPTION

}  // namespace

// Turns a step number into its row. The table is filled on the first call and then only read, so
// the rows of kScript may stand in any order; if two had the same number, the later one would win.
const StoryStep* FindStoryStep(int16_t number) {
  static const StoryStep* byNumber[80] = {};
  static bool indexed = false;
  if (!indexed) {
    for (const StoryStep& s : kScript) byNumber[s.number] = &s;
    indexed = true;
  }
  // Numbers outside 1 to 79 give null, and so do 74 and 75, whose slots stay empty. Tick does
  // nothing on null, so a storyStep of 0, its initial value, leaves the story idle.
  return number >= 1 && number <= 79 ? byNumber[number] : nullptr;
}
