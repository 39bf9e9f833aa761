// Being written; see CameraMove.h.
#include "camera/CameraMove.h"
