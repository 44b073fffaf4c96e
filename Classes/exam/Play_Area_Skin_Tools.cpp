#include "exam/Play_Area.h"

void Play_Area::Btn_Crackers_RemoverAction() { toolNotBuilt(); }
void Play_Area::Btn_InjuryAction() { toolNotBuilt(); }
void Play_Area::Btn_BandaidAction() { toolNotBuilt(); }
void Play_Area::Btn_Eye_OperationAction() { toolNotBuilt(); }
void Play_Area::Btn_PlasterAction() { toolNotBuilt(); }
