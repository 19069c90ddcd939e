"""The main of the scripts' tests: unittest's, which fails a run that ran no case, as the test
programs' main does, so that a script whose cases were renamed or filtered away cannot pass."""

import sys
import unittest


def main():
    program = unittest.main(module="__main__", exit=False)
    if program.result.testsRun == 0:
        asked = [*(program.testNames or []), *("-k " + k for k in program.testNamePatterns or [])]
        if asked:
            sys.stderr.write("no case matches %s\n" % " ".join(asked))
        else:
            sys.stderr.write("no case ran: %s has no test_ method\n" % sys.argv[0])
        sys.exit(1)
    sys.exit(0 if program.result.wasSuccessful() else 1)
