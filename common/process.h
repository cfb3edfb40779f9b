// Identity of this process within the run: its MPI rank and count, the name
// of its process log and the status text the stop reports. The log writers
// and the error stop read them; the driver sets them at start.
#pragma once

namespace quelm {

// MPI identity of this process.
inline int MpiRank = 0;
inline int NoProcesses = 1;
inline int MpiBlock = 0;  // rank + 1 in MPI block mode (F 308), else 0
inline char ProcessorName[256] = {0};

inline char LogFileName[40] = {0};

// Status texts; nothing prints them, updateStatus is an empty hook.
inline char StatusText[200] = {0};
inline char StatusText2[200] = {0};
inline char WrittenFromText[200] = {0};

}  // namespace quelm
