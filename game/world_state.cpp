#include <cmath>

#include "game/form1.h"
#include "platform/files.h"

bool Form1::InCountdown() const {
  // Above the bomb's end and below the quiet no-bomb values. The sequences hand over at -6,
  // -300 and -406, which hides the game screen, and the second tick counts nothing then.
  return worldState > kStateBombFailed || !InPlay(worldState);
}

void Form1::SecondTick() {
  plat::Clock* clock = trans.sys.clock;
  if (!clock) return;
  const double now = clock->Now();
  if (std::fabs(now - trans.lastSecondTick) < 1) return;
  trans.lastSecondTick = now;
  trans.MusicTick();
  if (trans.intro && trans.ScreenShown(trans.intro->View())) return;
  if (!trans.ScreenShown(*this) || paused) return;

  totalTime = float(totalTime + 1.0);
  if (InCountdown()) worldState = Saturate16(worldState - 1);  // the bottom of the range stays put
  if (worldState >= 0 && worldState <= 5) PlaySound(snd.sndPeep, 100);

  if (worldState == kStateBombBlast) {
    TakeSnapshot(true);
    snapshotOnFile = Picture1.pic.SaveBmp(trans.WritePath("tempfile.tmp"));  // else the copy in memory
  }

  if (worldState == kStateCompletedDone || worldState == kStateDestroyedFailed || worldState == kStateBombFailed)
    HandOver();

  if (stunTime > 0) stunTime = int16_t(stunTime - 1);
  if (shieldTime > 0) {
    shieldTime = int16_t(shieldTime - 1);
    if (shieldTime == 0) shieldTime = -126;
  }
}

void Form1::TakeSnapshot(bool nested) {
  // One more normal frame, with the bomb still armed and without the instruments, is the
  // picture that shakes while the bomb goes off.
  const int16_t state = worldState;
  worldState = 1;
  timerTag.assign(1, '1');
  if (nested)
    FrameTick();
  else
    RunFrame();
  timerTag.assign(1, '0');
  worldState = state;
  snapshot = Picture1.pic.Clone();
  snapshotInMemory = true;
  blastLoaded = false;
}

void Form1::HandOver() {
  std::string label3, label4, cmd11;
  if (worldState == kStateCompletedDone) {
    trans.pendingWorld = int16_t(worldNumber + 1);
    trans.pendingHero = uint8_t(hero);
    trans.pendingScore = score;
    trans.pendingTime = totalTime;
    label3 = trans.PickText("GESLAAGD", "ACCOMPLISHED");
    label4 = trans.PickText("Je hebt het gehaald en kunt nu verder gaan.", "You have succeeded and you can continue.");
    cmd11 = trans.PickText("-VERDER-", "-CONTINUE-");
  } else {
    label3 = trans.PickText("MISLUKT", "FAILED");
    label4 =
        worldState == kStateBombFailed
            ? trans.PickText("Het is mislukt. Je hebt de bom niet op tijd onschadelijk gemaakt. Probeer het nog eens.",
                             "You have failed. You have not deactivated the bomb in time. Try again.")
            : trans.PickText("Het is mislukt. Je ruimteschip is vernietigd. Probeer het nog eens.",
                             "You failed. Your space orvanto is destroyed. Try again.");
    cmd11 = trans.PickText("-OPNIEUW-", "-AGAIN-");
  }
  if (trans.menu) {
    trans.menu->ShowEndPanel(label3, label4, cmd11);
    trans.ShowScreen(trans.menu->View());
  }
  trans.ShowCursor(true);

  int16_t chapter = 0;
  if (worldState == kStateCompletedDone) {
    const int s = hero == 0 ? 1 : -1;
    StoryScreen* story = trans.intro;
    // A set of a player's worlds has no story: after its last world comes the finished panel.
    const int16_t storyWorld = trans.worldSet.empty() ? trans.pendingWorld : int16_t(0);
    if (!trans.worldSet.empty() && trans.pendingWorld > trans.LastWorld() && trans.menu) trans.menu->Uitgespeeld();
    switch (storyWorld) {
      case 4:
        if (story)
          story->SetCaptionText(trans.PickText("Ondertussen, vele duizenden kilometers daar vandaan...",
                                               "Meanwhile, many thousands of miles away..."));
        chapter = 11;
        break;
      case 7:
        if (story) story->SetCaptionText("");
        chapter = int16_t(24 * s);
        break;
      case 10:
        if (story) story->SetCaptionText("");
        chapter = 35;
        break;
      case 14:
        if (story)
          story->SetCaptionText(trans.PickText("Kijk, daar is een UFO geland.", "Look, a UFO has landed there."));
        chapter = int16_t(45 * s);
        break;
      case 18:
        chapter = int16_t(61 * s);
        break;
      case 19:
        if (trans.menu) trans.menu->Uitgespeeld();
        chapter = int16_t(76 - 7 * hero);
        break;
      default:
        break;
    }
  }
  if (chapter != 0) {
    if (trans.intro) trans.intro->BeginBij(chapter);
    if (trans.menu) trans.HideScreen(trans.menu->View());
  }
  trans.HideScreen(*this);
}

bool Form1::BlastDisplay() {
  if (!blastLoaded) {
    // The snapshot comes from its file; the copy in memory stands in when the file could not
    // be written or is gone. A file this world did not write is an earlier blast's: never shown.
    const std::string path = trans.WritePath("tempfile.tmp");
    if (snapshotOnFile && plat::FileExists(path) && EchtTemp.Load(path)) {
      blastLoaded = true;
    } else if (snapshotInMemory) {
      EchtTemp = snapshot.Clone();
      blastLoaded = true;
    } else if (plat::FileExists(path)) {
      // A world that starts in the blast has no snapshot of its own, and the file is an
      // earlier blast's: this world's own view shakes instead, drawn now as the snapshot is.
      TakeSnapshot(false);
      EchtTemp = snapshot.Clone();
      blastLoaded = true;
    } else {
      // Nothing to show: the world is lost to the bomb, with its panel, not a blank screen.
      worldState = kStateBombFailed;
      HandOver();
      return false;
    }
  }
  if (worldState == kStateBombBlast) {
    PlaySound(snd.sndBomb, 100);
    worldState = -1;
  }
  double rx = trans.sys.random ? trans.sys.random->Next() : 0.5;
  double ry = trans.sys.random ? trans.sys.random->Next() : 0.5;
  int dx = int(31 * rx) - 15, dy = int(31 * ry) - 15;
  Picture1.pic.Blit(EchtTemp, dx, dy, 0, 0, ViewW(), ViewH());
  if (worldState < -2) {
    SetViewFont(36, true);
    Picture1.currentX = 48;
    Picture1.currentY = 152;
    PrintOutlined("GAME OVER");
  }
  return true;
}

void Form1::EndOfWorldTexts() {
  if (InDestruction(worldState)) {
    if (worldState == kStateDestroyed) {
      PlaySound(snd.sndDamage, 100);
      worldState = -295;
    }
    // armourFactor counts the frames of the destruction (the destruction test zeroed it).
    armourFactor = float(armourFactor + 1.0);
    if (armourFactor <= 7) {
      int i = Nearest(armourFactor - 1.0);
      if (i >= 0 && i < 7) {
        const plat::Picture& blast = pctExplo[i];
        // The blast pictures stand on their holder's colour, which is left out.
        BlitKeyed(Picture1.pic, blast, Nearest((ViewW() - blast.Width()) / 2.0),
                  Nearest((ViewH() - blast.Height()) / 2.0), kExploBack);
      }
    }
    if (worldState < -296) {
      SetViewFont(36, true);
      Picture1.currentX = 48;
      Picture1.currentY = 152;
      PrintOutlined("GAME OVER");
    }
  } else if (InSuccess(worldState)) {
    SetViewFont(36, true);
    Picture1.currentX = 48;
    Picture1.currentY = 152;
    PrintOutlined(trans.PickText("GOED WERK", "GOOD WORK"));
  }
}

void Form1::DestructionTest() {
  // Destroyed below 0: a vehicle at exactly 0 stands still (flight needs health above 0) but
  // lives, and the next damage destroys it.
  if (health < 0 && InPlay(worldState)) {
    health = 0;
    worldState = kStateDestroyed;
    armourFactor = 0;
  }
  if (health > 100) health = 100;
}
