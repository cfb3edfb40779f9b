// Data-set handlers, one group per file. A keyed handler returns false when
// its key has no handler, so the scanner treats the values behind it as text.
#pragma once

namespace quelm::control {

bool handleF1to159(int key);     // fsets_1_159.cpp
bool handleF160to337(int key);   // fsets_160_337.cpp
bool handleG(int key);           // gsets.cpp
bool handleK(int key);           // kptw_sets.cpp
bool handleP(int key);           // keys 2..16; key 0 and below are refused by the scanner
void handleT();
bool handleW(int key);
bool handleH(int key);           // sets_qsnimhl.cpp
void handleI(int key);
void handleL();
void handleM(int key);
void handleN(int key1, int key2);
// An N data set whose size is not an integer ("N 0 0.4 0.6"): refused.
[[noreturn]] void refuseNForm();
void handleQ(int key1, int key2);
// Whether a Q code names a water-quality process (Q 0 names a component).
bool isProcessCode(int code);
void handleS(int key);

}  // namespace quelm::control
