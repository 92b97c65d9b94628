#include "engine/AmbientSound.h"

#include "engine/Reflect.h"
#include "engine/Sound.h"

namespace eng {

void AmbientSound::OnEnable() { Sound::SetAmbient(bed, volume, this); }
void AmbientSound::OnDisable() { Sound::StopAmbient(this); }
// A scene torn down without callbacks still ends its bed.
AmbientSound::~AmbientSound() { Sound::StopAmbient(this); }

}  // namespace eng
