#include "exam/Play_Area.h"

void Play_Area::Btn_HeartbeatAction() { toolNotBuilt(); }
void Play_Area::Btn_BloodpressureAction() { toolNotBuilt(); }
void Play_Area::Btn_ShockAction() { toolNotBuilt(); }
void Play_Area::Btn_BottleAction() { toolNotBuilt(); }
void Play_Area::Btn_FeverAction() { toolNotBuilt(); }
void Play_Area::Btn_InjectionAction() { toolNotBuilt(); }
void Play_Area::Btn_MedicineAction() { toolNotBuilt(); }
