// What the main window's buttons start. Each part of the program that a
// button opens is wired in here.
#include "app/mainwindow.h"

TForm2Actions ProgramActions() {
  TForm2Actions actions;
  return actions;
}
