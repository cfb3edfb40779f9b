#include "common/log.h"
#include "io/io.h"

namespace quelm {

int readFracres() {
  logTaskNotBuilt("readFracres (concentration files)");
  return 0;
}
int writeCompres() {
  logTaskNotBuilt("writeCompres");
  return 0;
}
int writeCon2res() {
  logTaskNotBuilt("writeCon2res");
  return 0;
}
int interpolateBedFromGeodata() {
  logTaskNotBuilt("interpolateBedFromGeodata (bed levels from geodata)");
  return 0;
}

}  // namespace quelm
