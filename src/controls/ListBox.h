#pragma once

// The program's list boxes: the plain TListBox, the horizontally scrolling TListBoxHorz
// (the file scan list) and the tab-expanding TListBoxTabs (the address list).
#include "controls/ListBoxHorz.h"
#include "controls/ListBoxTabs.h"
#include "controls/PlainListBox.h"
