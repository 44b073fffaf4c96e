// The seven instruments, each aimed at an invisible target marker.
#include "exam/Play_Area.h"

void Play_Area::Btn_HeartbeatAction() { toolNotBuilt(); }
void Play_Area::Btn_BloodpressureAction() { toolNotBuilt(); }
void Play_Area::Btn_ShockAction() { toolNotBuilt(); }
void Play_Area::Btn_BottleAction() { toolNotBuilt(); }
void Play_Area::Btn_FeverAction() { toolNotBuilt(); }
void Play_Area::Btn_InjectionAction() { toolNotBuilt(); }
void Play_Area::Btn_MedicineAction() { toolNotBuilt(); }

bool Play_Area::dragBloodPressure() { return false; }
bool Play_Area::dragStethoscope() { return false; }
bool Play_Area::dragShock() { return false; }
bool Play_Area::dragDrip() { return false; }
bool Play_Area::dragThermometer() { return false; }
bool Play_Area::dragInjection() { return false; }
bool Play_Area::dragMedicine() { return false; }
void Play_Area::moveDripBandaid() {}
void Play_Area::endBloodPressure() {}
void Play_Area::endStethoscope() {}
void Play_Area::endShock() {}
void Play_Area::endDrip() {}
void Play_Area::endThermometer() {}
void Play_Area::endInjection() {}
void Play_Area::endMedicine() {}
