// Grid, restart and result files.
#pragma once

namespace quelm {

int ReadUnstructure();            // letter U: grid files
int readTimei();                  // letters C, S, W: time series "timei"
void readres();                   // letter R: restart results
int readFracres();                // letter O: compres, con2res, fracres
int writeCompres();               // letter E
int writeCon2res();               // letter F
int writeUnstruc();               // letter H
void writeResults();              // letter M
int interpolateBedFromGeodata();  // letter V

}  // namespace quelm
