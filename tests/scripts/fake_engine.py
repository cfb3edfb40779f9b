#!/usr/bin/env python3
"""Stands in for engined2 in the tests of the sweep's verdicts: behaves as
the environment's QUELM_FAKE says, writing a log as the program does
(iteration lines once it computes), its standard error and its status.

  normal       computes, ends with status 1
  unkept       computes, ends with status 1 and "its water not kept"
  refuse       refuses F 36 at reading (status -1, the line and the reason)
  unnamed      stops at reading with status -1 naming no data set
  late         computes, then stops with status -1 naming F 36
  runaway      stops in its first step, before any iteration line, with a
               component run away at a time, naming F 36
  segv, abort  prints a warning and kills itself by signal 11, 6
  term         ends with the program's status for a signal, -30
  hang         computes and never ends
  chain-segv   ends normally, but the second process of a chain dies by
               signal 11
"""
import os
import signal
import sys
import time

mode = os.environ.get("QUELM_FAKE", "normal")
rank = int(os.environ.get("PMI_RANK", "0"))
log = open(f"rezizo.mpi{rank + 1}", "w")
log.write("QUELM 2 2012 output file. MPI block no. 1\nIn kread\n")
log.flush()


def compute():
    log.write("Iter: 1, Resid: 9.99e-01 0.00e+00 0.00e+00 1.96e+00 9.74e+00 4.48e+00\n")
    log.flush()


def stop(text, status=-1):
    log.write(text + "\n")
    sys.stderr.write(text + "\n")
    print(f"fake: process {rank + 1} of 1 ended with status {status}")
    sys.exit(status & 0xFF)


if mode == "refuse":
    stop("Error for F 36 in control\nLine 10 of control: \"F 36 999\"; allowed for F 36: 0 to 200")
if mode == "unnamed":
    stop("Error reading unstruc file")
if mode == "runaway":
    stop("Error: component 2 diverged: its concentration is 2.8e+35 in cell 1 at time 5 s (F 36 5, F 33 5)")
compute()
if mode == "late":
    stop("Error: the flow solution diverged at outer iteration 1 (try lower relaxation factors, F 36 5 or K 3)")
if mode in ("segv", "abort") or (mode == "chain-segv" and rank == 1):
    sys.stderr.write("Warning: a value looks odd\n")
    sys.stderr.flush()
    os.kill(os.getpid(), signal.SIGSEGV if mode != "abort" else signal.SIGABRT)
if mode == "term":
    stop("Stopped by signal 15", -30)
if mode == "hang":
    time.sleep(600)
print("fake: process 1 of 1 finished" + (" with status 1, its water not kept" if mode == "unkept" else " ok"))
sys.exit(1)
