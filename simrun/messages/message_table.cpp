// The runtime's message catalogue: 196 texts in four sections, each opened
// by its unknown-number entry.  Index = position in the table:
//   0 unknown, 1-50 integrator messages (rpderr_), 51 unused,
//   52 unknown, 53-133 simulator messages 1-81 (qxerrs_),
//   134 unknown, 135-187 block-interface messages 1001-1053 (qxerru_),
//   188 unknown, 189-195 storage and dialogue messages 1-7 (qxerrr_).
// Placeholders: %d next integer, %e next real, %s the caller's text.
// A text that names an element of a vector writes it as two literals
// ("INFO" "(4)"), so that the check for literal integrator slots
// (scripts/check_contract) reads only code.
#include "simrun/messages/message_catalogue.h"

// Each section's numbers (message_numbers.h) lie between its unknown-number
// entry and the next section's.
static_assert(kIntegratorUnknownEntry == 0);
// Only the section's last number is tested, which is enough because texts lie in number order: if
// the last one stays short of the next section, so do those before it. In the layout above,
// integrator message 50 sits at entry 50 and the simulator's unknown entry is 52, so 50 < 52 holds
// with one entry to spare. A message 51 would still pass and would land on entry 51, whose text is
// empty until one is written there. The comparison is strict because reaching entry 52 would give
// two meanings to one text. Being a static_assert, a clash stops the build.
static_assert(catalogueEntry(kIntegratorMessageLast, kIntegratorMessageFirst, kIntegratorMessageLast,
                             kIntegratorUnknownEntry) < kSimulatorUnknownEntry);
// This section has no spare entry: simulator message 81 sits at 52 + 81 = 133, directly before the
// block-interface unknown entry at 134. An added message 82 would fall on 134 and fail here. To
// make room, its text must go in before that unknown entry, and the unknown entries of both later
// sections and the catalogue size must each grow by one, since every text behind the insertion
// moves down one position. Raising only the last number is therefore caught at compile time,
// before a lookup could return the next section's text.
static_assert(catalogueEntry(kSimulatorMessageLast, kSimulatorMessageFirst, kSimulatorMessageLast,
                             kSimulatorUnknownEntry) < kUserUnknownEntry);
// Block-interface numbers start at 1001, not 1, so the section's first number takes part in the
// mapping. Message 1001 is at entry 135, which makes the distance between number and entry 866
// throughout the section: 1053 - 866 = 187, one below the storage unknown entry at 188. The
// distance stays constant only because numbers without a message of their own, such as 1012 to
// 1014 or 1028 to 1030, still occupy an entry with a filler text. Dropping a filler would shift
// every later message of the section onto its neighbour's number. There is no spare entry here
// either.
static_assert(catalogueEntry(kUserMessageLast, kUserMessageFirst, kUserMessageLast, kUserUnknownEntry) <
              kStorageUnknownEntry);
// The last section has no successor to stay clear of, so its end is tied to the array size by
// equality: storage message 7 is at 188 + 7 = 195, which must be 196 - 1. A less-than test would
// accept a size that is too large, and the surplus elements at the end would then be null
// pointers. Adding a storage message means raising the last number and the size together and
// appending the text. These four range checks compare constants only; they don't look at the
// texts, so the order and number of the literals below need separate care.
static_assert(catalogueEntry(kStorageMessageLast, kStorageMessageFirst, kStorageMessageLast,
                             kStorageUnknownEntry) == kMessageCatalogueSize - 1);

// The explicit size makes surplus texts a compile error, but too few compile and leave null
// pointers at the end. A lost comma does exactly that: adjacent literals merge into one text,
// every later message moves up one entry, and entry 195 becomes null. Keep filler and empty texts
// in place, since position is the only link to a number. Placeholder order is part of each text's
// contract with its callers: entry 34 takes a real, an integer, then a real, so rewording that
// swaps two values of one type prints them in the wrong places.
const char* const kMessageCatalogue[kMessageCatalogueSize] = {
    /*   0 integrator */ "No error text available (wrong error number %d).\n",
    /*   1 rpderr 1   */ "Some element of INFO vector is not zero or one.\n",
    /*   2 rpderr 2   */ "Number of equations NEQ (=%d) <= 0.\n",
    /*   3 rpderr 3   */ "Maximum order MAXORD (=%d) out of range.\n",
    /*   4 rpderr 4   */
    "Length needed for double precision work array DUM is %d,\nexceeds actual length = %d.\n",
    /*   5 rpderr 5   */ "Length needed for integer work array IDUM is %d,\nexceeds actual length = %d.\n",
    /*   6 rpderr 6   */ "Some element of relative tolerance vector RTOL is < 0.\n",
    /*   7 rpderr 7   */ "Some element of absolute tolerance vector ATOL is < 0.\n",
    /*   8 rpderr 8   */ "All elements of relative and absolute tolerance vectors\nRTOL and ATOL are zero.\n",
    /*   9 rpderr 9   */
    "INFO"
    "(4) = 1 and TSTOP (=%e) before TOUT (=%e).\n",
    /*  10 rpderr 10  */ "Maximum step size HMAX (=%e) < 0.0.\n",
    /*  11 rpderr 11  */ "Next output time TOUT (=%e) before last\noutput time T (=%e).\n",
    /*  12 rpderr 12  */
    "INFO"
    "(8)=1 and required initial stepsize H0=0.0\n",
    /*  13 rpderr 13  */ "Some element of error weight vector WT is <= 0.0\n",
    /*  14 rpderr 14  */
    "Next output point TOUT (=%e) too close to\ninitial/event time T (=%e) to start integration.\n",
    /*  15 rpderr 15  */
    "INFO"
    "(4)=1 and TSTOP (=%e) before actual\ntime instant T (=%e).\n",
    /*  16 rpderr 16  */
    "Lower band width ML (=%d) of Jacobian out of range\n(either < 0 or > number of equations NEQ).\n",
    /*  17 rpderr 17  */
    "Upper band width MU (=%d) of Jacobian out of range\n(either < 0 or > number of equations NEQ).\n",
    /*  18 rpderr 18  */
    "Output time TOUT is equal to starting time T (=%e).\nThis is not allowed for the used integrator. Other "
    "integrators\nmay support T=TOUT on the first call.\n",
    /*  19 rpderr 19  */ "Number of root equations NG (=%d) < 0.\n",
    /*  20 rpderr 20  */ "A root too near to initial point detected.\n",
    /*  21 rpderr 21  */
    "INFO"
    "(1) = -1. May have one of the following reasons:\n- Wrong initialization of INFO"
    "(1)\n- The last "
    "call of the integrator terminated with negative IDID\n  and no appropriate action was taken (or action "
    "was taken and\n  INFO"
    "(1) was not reset to 0 or 1)\n- An error occured on the last call of the "
    "integrator and the\n  integrator was called again with INFO"
    "(1)=-1.\n",
    /*  22 rpderr 22  */ "Consecutive occurences of illegal input (5 times).\n",
    /*  23 rpderr 23  */
    "Some element of crossing type vector JCROSS is not -1, 0 or 1\n(JCROSS(%d) = %e).\n",
    /*  24 rpderr 24  */
    "An apparent infinite loop has been detected. The integrator has made\nrepeated calls (5 times) at time "
    "T = %e and integration has\nnot advanced. Check the way you have set the parameters for the\ncall to "
    "the code, particularly INFO"
    "(1).\n",
    /*  25 rpderr 25  */
    "Output time TOUT is equal to starting time T (=%e).\nThis is not allowed on continuation calls.\n",
    /*  26 rpderr 26  */
    "Not allowed to change the value of the actual time instant T.\nT was changed from %e to %e.\n",
    /*  27 rpderr 27  */
    "The direction of integration was changed at time TOUT = %e,\nwithout restarting the code.\n",
    /*  28 rpderr 28  */
    "INFO"
    "(1) = 1, but integrator was not initialized.\n",
    /*  29 rpderr 29  */ "Wrong error text (number 29)\n",
    /*  30 rpderr 30  */ "Wrong error text (number 30)\n",
    /*  31 rpderr 31  */
    "Number of equations (NEQ) increased between calls of integrator\n(NEQ_OLD = %d, NEQ_NEW = %d).\n",
    /*  32 rpderr 32  */ "At time T (=%e), length LDUM (=%d) of work array DUM too small\n",
    /*  33 rpderr 33  */ "At time T (=%e), length LIDUM (=%d) of work array IDUM too small\n",
    /*  34 rpderr 34  */
    "At time T (=%e), weighted error tolerance EWT(%d) (=%e)\nhas become less or equal 0.\n",
    /*  35 rpderr 35  */ "Wrong error text (number 35)\n",
    /*  36 rpderr 36  */
    "At time T (=%e) next step size H (=%e) too small\n(T + H = T on the next step).",
    /*  37 rpderr 37  */ "Wrong error text (number 37)\n",
    /*  38 rpderr 38  */ "At time T (=%e), the projection or multiplier matrix is singular.\n",
    /*  39 rpderr 39  */ "Wrong error text (number 39)\n",
    /*  40 rpderr 40  */ "Wrong error text (number 40)\n",
    /*  41 rpderr 41  */ "Wrong error text (number 41)\n",
    /*  42 rpderr 42  */ "Required minimum stepsize HMIN (=%e) < 0\n",
    /*  43 rpderr 43  */ "Weighted error tolerance EWT (%d) (=%e) is negative.\n",
    /*  44 rpderr 44  */ "Wrong error text (number 44)\n",
    /*  45 rpderr 45  */ "Wrong error text (number 45)\n",
    /*  46 rpderr 46  */ "Wrong error text (number 46)\n",
    /*  47 rpderr 47  */ "Wrong error text (number 47)\n",
    /*  48 rpderr 48  */ "Interpolation of derivative of order K (=%d) is not allowed.\n",
    /*  49 rpderr 49  */
    "Interpolation was required for a time instant T (=%e), which\nis not in the current interval of "
    "integration\nTCUR - HU (=%e) ... TCUR (=%e), where\nTCUR is the current time instant and HU is the last "
    "stepsize used.\n",
    /*  50 rpderr 50  */ "Above warning will be suppressed in the sequel, printed (%d) times.\n",
    /*  51 unused     */ "",
    /*  52 simulator  */ "No error text available (wrong error number %d).\n",
    /*  53 qxerrs 1   */
    "Only numeric calculation of Jacobian possible, therefore\ncode for symbolic Jacobian will not be "
    "used.\n",
    /*  54 qxerrs 2   */
    "ODE integration method not allowed, if F5 equation activated\n(F5=1: solve overdetermined DAE using "
    "stabilization equation).\n",
    /*  55 qxerrs 3   */
    "DAE integration method %s not allowed for overdetermined\nDAE with actual setting of F3/F4/F5\n(F3 = "
    "%d, F4 = %d, F5 = %d).\n",
    /*  56 qxerrs 4   */
    "HDAE integration method MEXX not allowed for HDAE, if\nF3 equation activated (F3=1: use index-1 "
    "condition during integration).\n",
    /*  57 qxerrs 5   */
    "Final simulation time tEnd (=%e) must be greater than or\nequal to initial time t0 (=%e).\n",
    /*  58 qxerrs 6   */ "Communication time gride size dT (=%e)\nmust be greater than or equal to zero.\n",
    /*  59 qxerrs 7   */
    "Either communication grid size dT (=%e) or\nnumber of communication intervalls nCom (=%d)\nmust be "
    "greater than zero.\n",
    /*  60 qxerrs 8   */
    "Number of communication intervals nCom (=%d)\nmust be greater than or equal to zero.\n",
    /*  61 qxerrs 9   */ "Relative tolerance TolRel (=%e) must be\ngreater than zero.\n",
    /*  62 qxerrs 10  */
    "Integration method %d is not defined.\nAllowed integration methods are:\n\n  "
    "--------------------------------------------------------------------\n  method   imethod  model typ  "
    "stiff   order  dense output  state event\n  "
    "--------------------------------------------------------------------\n"
    "  DEABM    1        ODE        no      1-12   yes           no\n"
    "  LSODE1   2        ODE        no      1-12   yes           no\n"
    "  LSODE2   3        ODE        yes     1-5    yes           no\n"
    "  LSODAR   4        ODE        yes/no  1-12   yes           yes\n"
    "  DOPRI5   5        ODE        no      5      yes           no\n"
    "  DOPRI8   6        ODE        no      8      yes           no\n"
    "  GRK4T    7        ODE        yes     4      yes           no\n"
    "  DASSL    8        DAE        yes     1-5    yes           yes\n"
    "  ODASSL   9        HDAE       yes     1-5    yes           yes\n"
    "  MEXX     10       HDAE       no      1-24   yes           yes\n"
    "  EULER    11       ODE        no      1      no            yes\n"
    "  RKFIX2   12       ODE        no      2      no            yes\n"
    "  RKFIX3   13       ODE        no      3      no            yes\n"
    "  RKFIX4   14       ODE        no      4      no            yes\n"
    "  --------------------------------------------------------------------\n",
    /*  63 qxerrs 11  */
    "Integration method %s is not allowed, since for a\nDAE-model only DAE integration methods are "
    "possible\n(use method=DASSL).\n",
    /*  64 qxerrs 12  */
    "ODE integration method %s is not allowed for a\nHDAE-model, if algebraic equations are "
    "present.\n(DIM(13) of blockB = NF2 = %d,\n DIM(14) of blockB = NF3 = %d,\n DIM(15) of blockB = NF4 = "
    "%d)\n",
    /*  65 qxerrs 13  */
    "HDAE integration method MEXX is not allowed for a\nHDAE-model, if algebraic equations are "
    "present\n(DIM(13) of blockB = NF2 = %d). \n",
    /*  66 qxerrs 14  */
    "Type of communication grid \"Grid = %d\", must be 1..5.\n(Grid = 1: equidistant grid\n      = 2: vector "
    "of (monotonically increasing) grid points\n      = 3: automatic selection of grid by integrator\n      "
    "= 4: grid controlled by model (call to \"increment\" or to \"blosst\")\n      = 5: grid controlled by "
    "hardware-clock).\n",
    /*  67 qxerrs 15  */ "Parameter nT (= %d) must be greater than 0.\n",
    /*  68 qxerrs 16  */
    "Type of integrator behaviour at communication grid points\nDense = %d, must be 1, 2 or 3\n(Dense = 1: "
    "step exactly to communication grid points and\n            restart integration.\n       = 2: step "
    "exactly to communication grid points and\n            continue integration.\n       = 3: interpolate at "
    "communication grid points if possible\n            by integration method). \n",
    /*  69 qxerrs 17  */
    "Type of event grid EvGrid = %d, must be 0 or 1.\n(EvGrid= 0: Event points are not included in the "
    "output\n       = 1: Event points are included in the output).\n",
    /*  70 qxerrs 18  */
    "Event order of input functions EvUord = %d, must be\ngreater than or equal to 0\n(If EvU = 1 then\n   "
    "EvUord =  0: discontinuities of input function points induce\n                time events\n          =  "
    "1: discontinuities in the function values and in its\n                first derivative induce time "
    "events\n          ...\n else EvUord has not effect (Discontinuities of inputs functions\n      do never "
    "induce time events).\n",
    /*  71 qxerrs 19  */
    "Type of error message Error = %d, must be 0, 1 or 2\n(Error = 0: print only one warning message of "
    "every message type,\n            if integration can be potentially continued.\n       = 1: print "
    "warning message, if integration can be potentially\n            continued.\n       = 2: print error "
    "message and terminate integration, even if\n            it may be possible to continue integration).\n",
    /*  72 qxerrs 20  */ "Parameter Jac = %d, must be 0 or 1.\n",
    /*  73 qxerrs 21  */ "Parameter xd0Comp = %d, must be 0 or 1.\n",
    /*  74 qxerrs 22  */ "Parameter f3 = %d, must be 0 or 1.\n",
    /*  75 qxerrs 23  */ "Parameter f4 = %d, must be 0 or 1.\n",
    /*  76 qxerrs 24  */ "Parameter f5 = %d, must be 0 or 1.\n",
    /*  77 qxerrs 25  */
    "Parameter Debug = %d, must be 0 or 1.\n(Debug = 0: do not print Debug information\n       = 1: print "
    "Debug information of priority \"PriDebug\").\n",
    /*  78 qxerrs 26  */ "Parameter PriDebug = %d, must be > 0.\n",
    /*  79 qxerrs 27  */
    "Parameter fMax (= %d) must be greater than\nor equal to 0\n(fMax = 0: Number of function evaluations is "
    "not restricted\n      > 0: Integration is stopped after fMax evaluations of\n           right hand "
    "side).\n",
    /*  80 qxerrs 28  */
    "Parameter OrdMax (= %d) must be greater than or equal to 0.\n(OrdMax = 0: order of integration method "
    "is not restricted\n        > 0: maximum order of integration method, if method order\n             can "
    "be varied).\n",
    /*  81 qxerrs 29  */
    "Parameter hMax (= %e) must be greater than or equal to 0.\n(hMax = 0: maximum stepsize of integration "
    "method is not restricted\n      > 0: maximum stepsize of integration method).\n",
    /*  82 qxerrs 30  */
    "Parameter hMin (= %e) must be greater than or equal to 0.\n(hMin = 0: minimum stepsize of integration "
    "method is not restricted\n      > 0: minimum stepsize of integration method).\nhmin is presently only "
    "available for method LSODAR\n",
    /*  83 qxerrs 31  */
    "Parameter h0 (= %e) must be greater than or equal to 0.\n(h0 = 0: initial stepsize of integration "
    "method is selected\n         by integration method.\n    > 0: initial stepsize of integration method to "
    "be used).\n",
    /*  84 qxerrs 32  */
    "Parameter tEps (= %e) must be greater than or equal to 0\n(tEps >= 0: bound to check, whether two time "
    "instants should be treated\n            as equal).\n",
    /*  85 qxerrs 33  */
    "Parameter EvEps (= %e) must be > 0\n(EvEps > 0: hysteresis epsilon at event points).\n",
    /*  86 qxerrs 34  */
    "Parameter EvIter (= %d) must be > 0\n(EvIter > 0: maximum number of iterations at an event).\n",
    /*  87 qxerrs 35  */
    "Parameter DelayMin (= %e) must be\ngreater than or equal to 0\n(DelayMin >= 0: minimum time increment "
    "in delay buffers).\n",
    /*  88 qxerrs 36  */
    "Grid = 2 and no communication time grid vector tgrid\nis provided. Grid is changed to 3 (automatic "
    "mode).\n",
    /*  89 qxerrs 37  */
    "Time instants of communication time grid vector tCom\nare not strict monotonically increasing\n(tCom( "
    "%d ) = %e,\n tCom( %d ) = %e).\n",
    /*  90 qxerrs 38  */ "Final time tEnd (=%e) must be greater than or\nequal to initial time t0 (=%e).\n",
    /*  91 qxerrs 39  */ "Wrong error text (number 39)\n",
    /*  92 qxerrs 40  */
    "Parameters dT (communication grid-size) and nCom (number of\ncommunication intervals) are both zero. "
    "This is not allowed.\nIntegration will be terminated. Modify dT or nCom to prevent this\nmessage.\n",
    /*  93 qxerrs 41  */
    "The next discontinuous point of the input signals (= %e)\nis located before the current time instant (= "
    "%e).\nThis is probably a programming error.\n",
    /*  94 qxerrs 42  */
    "In QXblock-subroutine blockS dimension of the state vector\nmodified to NX = DIMNEW(1) = %d. However, "
    "in QX-block subroutine\nblockB, the maximum number of state variables was defined to be\nNXMAX = DIM(1) "
    "= %d. Integration will be terminated.\nModify blockS or blockB subroutine to prevent this message.\n",
    /*  95 qxerrs 43  */
    "In QXblock-subroutine blockS dimension of the vector of\nindicator signals modified to NZ = DIMNEW(2) = "
    "%d.\nHowever, in QX-block subroutine blockB, the maximum number of\nindicator signals was defined to be "
    "NZMAX = DIM(4) = %d.\nIntegration will be terminated. Modify blockS or blockB subroutine\nto prevent "
    "this message.\n",
    /*  96 qxerrs 44  */
    "QXblock-subroutine blockS, argument HCROSS (%d) was\nset to %d. However, HCROSS(i) must be -1, 0 or "
    "1.\nIntegration will be terminated.\n",
    /*  97 qxerrs 45  */
    "Integration will be terminated, since actual number of\nindicator signals NZ = %d is not zero and the "
    "choosen\nintegration method %s cannot handle state events.\nUse one of the integration methods with "
    "root finder\n(e.g. lsodar (=4) or dassl (=8)).\n",
    /*  98 qxerrs 46  */
    "Error in subroutine aaqxbs. Should never occur.\nVariable ACTION (= %d) is wrong.\n",
    /*  99 qxerrs 47  */
    "At current time instant T = %e more than\nfMax = %d evaluations of the right hand side\n(Actual number "
    "of function evaluations: %d,\n Defined maximum number of function\n evaluations                         "
    " : %d).\n",
    /* 100 qxerrs 48  */
    "At time T = %e in current integration interval\nT_interval = %e ... %e\na large amount of work has been "
    "expended\n(about 500 steps) in the integrator. Probably the communciation\ninterval is too large or the "
    "system is stiff.\n",
    /* 101 qxerrs 49  */
    "At current time T = %e\nthe error tolerances are too stringent. The tolerances were\nincreased to "
    "appropriate values.\n(e.g. %s (%d) = %e).\n",
    /* 102 qxerrs 50  */
    "At current time T = %e the local error test cannot be satisfied\neither because a solution is infinite "
    "(i.e. unstable system), or \nbecause a component of TolAbs is zero and the computed solution is\nzero "
    "too. Integration is terminated.\n",
    /* 103 qxerrs 51  */
    "At time T = %e, in current integration interval\nT_interval = %e ... %e\na large amount of work has "
    "been expended (about 500 steps) in the\nintegrator. Either the communication interval is too large or "
    "the\nproblem is stiff. In the latter case use a stiff solver instead\n(e.g. lsodar (=4) or dassl "
    "(=8)).\n",
    /* 104 qxerrs 52  */
    "Integration method %s works inefficiently, because the\noutput interval is chosen too small.\n",
    /* 105 qxerrs 53  */
    "At time T = %e and stepsize\nH = %e the corrector could not converge.\nRepeated convergence test "
    "failures occurred on the last attempted step\nin the code. An inaccurate or ill-conditioned Jacobian "
    "may be the\nproblem. Integration will be terminated.\n",
    /* 106 qxerrs 54  */
    "At time T = %e and stepsize\nH = %e the matrix of partial derivatives\n(= Jacobian) is singular. Some "
    "of the model equations may be redundant.\nThe code cannot solve the problem as stated. It is possible "
    "that the\nredundant equations could be removed, and then the code could solve the\nproblem. It is also "
    "possible that a solution to your problem either does\nnot exist or is not unique. Integration will be "
    "terminated.\n",
    /* 107 qxerrs 55  */
    "At time T = %e the code had multiple\nconvergence test failures, preceeded by multiple error test "
    "failures,\non the last attempted step. It is possible that your problem is\nill-posed, and cannot be "
    "solved using this code. Or, there may be a\ndiscontinuity or singularity in the solution.\nIntegration "
    "will be terminated.\n",
    /* 108 qxerrs 56  */
    "At time T = %e and stepsize\nH = %e the corrector could not\nconverge because IRES was equal to minus "
    "one.\nIntegration will be terminated.\n",
    /* 109 qxerrs 57  */
    "At time T = %e and stepsize\nH = %e the corrector could not\nconverge because IRES was equal to minus "
    "two.\nIntegration will be terminated.\n",
    /* 110 qxerrs 58  */
    "At time T = %e and stepsize\nH = %e the DAE-solver failed to\ncompute the initial derivative of the "
    "state vector XD. This could\nhappen because the initial approximation to XD was not very good,\nor if a "
    "XD consistent with the initial X does not exist. The problem\ncould also be caused by an inaccurate or "
    "singular iteration matrix.\nIntegration will be terminated.\n",
    /* 111 qxerrs 59  */
    "At time T = %e and stepsize\nH = %e the code had repeated error test failures\non the last attempted "
    "step. A singularity in the solution may be\npresent. (For DAEs: Provide initial values of X and of XD "
    "which\nare consistent). Integration will be terminated.\n",
    /* 112 qxerrs 60  */ "Input parameter %s (= %d) must be 0 or 1.\n",
    /* 113 qxerrs 61  */
    "The next discontinuous point of the input signals (= %e)\nis located before the current time instant (= "
    "%e).\nThis is probably a programming error.\n",
    /* 114 qxerrs 62  */
    "Error in QXblock subroutine blockV at time T = %e.\nArgument INFO (=%d) has to be 0, 1 or 2.\n",
    /* 115 qxerrs 63  */
    "Error in QXblock subroutine blockV at time T = %e.\nDimension of the state vector modified to NX = "
    "DIMNEW(1) = %d.\nHowever, in QX-block subroutine blockB, the maximum number of state\nvariables was "
    "defined to be NXMAX = DIM(1) = %d.\nIntegration will be terminated. Modify blockV or blockB "
    "subroutine\nto prevent this message.\n",
    /* 116 qxerrs 64  */
    "Error in QXblock subroutine blockV at time T = %e.\nDimension of the state vector changed from NX = %d "
    "to\nNX = DIMNEW(1) = %d. However, INFO parameter is set to zero\n(= do not restart integration). "
    "Integration will be terminated.\nSet INFO=1 in subroutine blockV to prevent this message.\n",
    /* 117 qxerrs 65  */
    "Error in QXblock subroutine blockV at time T = %e.\nDimension of the vector of indicator signals "
    "modified to\nNZ = DIMNEW(2) = %d. However, in QX-block subroutine blockB,\nthe maximum number of "
    "indicator signals was defined to be\nNZMAX = DIM(4) = %d. Integration will be terminated.\nModify "
    "blockV or blockB subroutine to prevent this message.\n",
    /* 118 qxerrs 66  */
    "Error in QXblock subroutine blockV at time T = %e.\nDimension of the vector of indicator functions "
    "changed from\nNZ = %d to NZ = DIMNEW(2) = %d. However, INFO parameter\nis set to zero (= do not restart "
    "integration). Integration will be\nterminated. Set INFO=1 in subroutine blockV to prevent this "
    "message.\n",
    /* 119 qxerrs 67  */
    "Error in QXblock subroutine blockV at time T = %e.\nA new time event was defined (TEVENT(1) = %e) "
    "although the\nlast defined time event (TEVENT(1) = %e) has not been reached\nyet. Integration will be "
    "terminated.\n",
    /* 120 qxerrs 68  */
    "Warning in QXblock subroutine blockV at time T = %e.\nArgument IPRIOR (= %d) has to be in the range\n0 "
    "< IPRIOR <= 100. Integration continues with IPRIOR = 50.\n",
    /* 121 qxerrs 69  */
    "EvU (= %d) must be 0 or 1.\n(EvU = 0: Discontinuities of input functions never induce time events.\n    "
    " = 1: Discontinuities of input functions induce time events\n          according to EvUord)\n",
    /* 122 qxerrs 70  */
    "When using integration method rkfix, an automatic communication\ntime grid (grid=3) is not possible.\n",
    /* 123 qxerrs 71  */
    "Grid = 2 and no communication time grid vector tgrid\nis provided. Grid is changed to 1 (equidistant "
    "mode).\n",
    /* 124 qxerrs 72  */
    "Grid = 4, but no stepsize was set in the model.\nGrid is changed to 1 (equidistant mode).\n",
    /* 125 qxerrs 73  */
    "Parameter \"fexcep\" (= %d) must be 0 or 1. fexcep=1 assumed.\n(0/1 floating exception crashes/stops "
    "mevrun).\n",
    /* 126 qxerrs 74  */
    "Parameter \"shared\" (= %d) must be 0, 1 or 2. shared=1 assumed.\n(shared = 0: no communication, single "
    "process, no hardware clock\n        = 1: no communication, single process, hardware clock\n        = 2: "
    "shared memory, multiple processes, hardware clock).\n",
    /* 127 qxerrs 75  */
    "Parameter \"tscale\" (= %e) must be > 0.\n(tscale = simulation-clock/hardware-clock, if grid=5\n        "
    "> 1: simulation is too slow; scale hardware-clock\n        = 1: simulation-time = real-time "
    "(hardware-clock)\n        < 1: hardware-clock is too slow; scale simulation).\n",
    /* 128 qxerrs 76  */ "Programming error in aaqxfi: nwiter (=%ld) > niter (%ld).\n",
    /* 129 qxerrs 77  */
    "Integration method %s is not allowed, since for an\ninline DAE-model only IDASSL is allowed.\n",
    /* 130 qxerrs 78  */ "IDASSL is only allowed for an inline DAE model\n",
    /* 131 qxerrs 79  */ "Inline integration can only be combined with Euler.\n",
    /* 132 qxerrs 80  */
    "At time T = %e the next stepsize\nH = %e is too small to change the time (T + H = T).\nIntegration "
    "will be terminated.\n",
    /* 133 qxerrs 81  */ "Multi-simulation file \"%s\" cannot be opened.\n",
    /* 134 block      */ "No error text available (wrong error number %d).\n",
    /* 135 qxerru 1001 */
    "Error in QXblock %s, when calling subroutine blockB\nwith iopt=2: Argument INFO"
    "(1) (= %d) has to be\nin "
    "the range 0 <= INFO"
    "(1) <= 3.\n",
    /* 136 qxerru 1002 */
    "Error in QXblock %s, when calling subroutine blockB\nwith iopt=2: Argument INFO"
    "(2) (= %d) has to be 0 "
    "or 1.\n",
    /* 137 qxerru 1003 */
    "Error in QXblock %s, when calling subroutine blockB\nwith iopt=2: Argument SIG(%d) = %d.\nMust be "
    "greater than or equal to zero.\n",
    /* 138 qxerru 1004 */
    "Error in QXblock %s, when calling subroutine blockB\nwith iopt=2: Argument DIM(%d) = %d.\nMust be "
    "greater than or equal to zero.\n",
    /* 139 qxerru 1005 */
    "Error in QXblock %s, when calling subroutine blockB\nwith iopt=2: Arguments DIM(1) (=%d), DIM(12) "
    "(=%d),\nDIM(13) (=%d) and DIM(14) (=%d) are not compatible\nto each other\n(if DIM(14) > 0, "
    "DIM(12)+DIM(13)+DIM(14) = DIM(1) required).\n",
    /* 140 qxerru 1006 */
    "Error in QXblock %s, when calling subroutine blockB\nwith iopt=2: Arguments DIM(1) (=%d), DIM(12) "
    "(=%d),\nDIM(13) (=%d) and DIM(15) (=%d) are not compatible\nto each other\n(if DIM(15) > 0, "
    "DIM(12)+DIM(13)+DIM(15) = DIM(1) required).\n",
    /* 141 qxerru 1007 */
    "Error in QXblock %s, when calling subroutine blockB\nwith iopt=2: Arguments DIM(1) (=%d), DIM(12) "
    "(=%d)\nand DIM(13) (=%d) are not compatible to each other\n(if DIM(14)=0 and DIM(15)=0, DIM(12)+DIM(13) "
    "= DIM(1) required).\n",
    /* 142 qxerru 1008 */
    " Error in QXblock %s, when calling subroutine blockB\nwith iopt=2: Argument INFO"
    "(3) (= %d) has to be 0 "
    "or 1.\n",
    /* 143 qxerru 1009 */
    "Vector SUBNAM too short to hold all subroutine names of a QXblock.\n(dim(SUBNAM) = %d; required "
    "dimensions = %d).\n",
    /* 144 qxerru 1010 */
    "Error should never occur:\nBlock identifier IDBLO (= %d) is not in the range\n1 <= IDBLO <= %d.\n",
    /* 145 qxerru 1011 */ "QXblock %s is not defined.\n",
    /* 146 qxerru 1012 */ "No error text available (wrong error number 12).\n",
    /* 147 qxerru 1013 */ "No error text available (wrong error number 13).\n",
    /* 148 qxerru 1014 */ "No error text available (wrong error number 14).\n",
    /* 149 qxerru 1015 */
    "Warning in QXblock utility subroutine BLO3DD:\nArgument TYPE (=%d) out of range.\n1 <= TYPE <= %d "
    "required. Call of BLO3DD is ignored.\n",
    /* 150 qxerru 1016 */
    "Warning in QXblock utility subroutine BLO3DD:\nArgument DVAL (=%e) must be greater than 0.0D0\nfor TYPE "
    "= %d. Call of BLO3DD is ignored.\n",
    /* 151 qxerru 1017 */
    "Warning in QXblock utility subroutine BLO3DE:\nBLO3DE has to be called in blockB subroutine, if "
    "IOPT=3.\nCall of BLO3DE is ignored.\n",
    /* 152 qxerru 1018 */
    "Warning in QXblock utility subroutine BLO3DE:\nLength of x-scaling vector (=%d) is wrong.\nHas to be "
    "%d. Call of BLO3DE is ignored.\n",
    /* 153 qxerru 1019 */
    "Warning in QXblock utility subroutine BLO3DE:\nArgument TYPE (=%d) must be 1.\nCall of BLO3DE is "
    "ignored.\n",
    /* 154 qxerru 1020 */ "No error text available (wrong error number 20).\n",
    /* 155 qxerru 1021 */
    "Warning in QXblock utility subroutine BLO3DI:\nArgument TYPE (=%d) has to be in the range\n1 <= TYPE <= "
    "6 (other argument IVAL=%d).\nCall of BLO3DI is ignored.\n",
    /* 156 qxerru 1022 */
    "Warning in QXblock utility subroutine BLO3DI:\n(TYPE = %d) Argument IVAL (=%d) > 0 required.\nCall of "
    "BLO3DI is ignored.\n",
    /* 157 qxerru 1023 */
    "Warning in QXblock utility subroutine BLO3DI:\n(TYPE = %d) Argument IVAL (=%d) >= 0 required.\nCall of "
    "BLO3DI is ignored.\n",
    /* 158 qxerru 1024 */
    "Warning in QXblock utility subroutine BLO3DI:\n(TYPE = %d) Argument IVAL (=%d) has to be 0 or 1.\nCall "
    "of BLO3DI is ignored.\n",
    /* 159 qxerru 1025 */
    "Warning in QXblock utility subroutine BLO3DI:\n(TYPE = %d) Argument IVAL (=%d) has to be 1, 2 or "
    "3.\nCall of BLO3DI is ignored.\n",
    /* 160 qxerru 1026 */
    "Warning in QXblock utility subroutine BLO3DI:\n(TYPE = %d) Argument IVAL (=%d) has to be 2 or 3.\nCall "
    "of BLO3DI is ignored.\n",
    /* 161 qxerru 1027 */
    "Warning in QXblock utility subroutine BLO3DI:\n(TYPE = %d) Argument IVAL (=%d) has to be >= 0.\nCall of "
    "BLO3DI is ignored.\n",
    /* 162 qxerru 1028 */ "No error text available (wrong error number 28).\n",
    /* 163 qxerru 1029 */ "No error text available (wrong error number 29).\n",
    /* 164 qxerru 1030 */ "No error text available (wrong error number 30).\n",
    /* 165 qxerru 1031 */
    "Warning in QXblock utility subroutine BLO3UX:\nArgument GU (=%d) has to be 0, 1 or 2. GU = 1 assumed.\n",
    /* 166 qxerru 1032 */
    "Warning in QXblock utility subroutine BLO3UX:\nArgument GXD (=%d) has to be 0 or 1. GXD = 1 assumed.\n",
    /* 167 qxerru 1033 */
    "Warning in QXblock utility subroutine BLO3UX:\nArgument KXD (=%d) has to be 0 or 1. KXD = 1 assumed.\n",
    /* 168 qxerru 1034 */
    "Warning in QXblock utility subroutine BLO3SID:\nInput argument TYPE (=%d) has to be 0, 1, 2, 3 or "
    "4.\nOutput arguments are set according to: DVAL=0.0D0, IERR=1.\n",
    /* 169 qxerru 1035 */
    "Warning in QXblock utility subroutine BLO3SII:\nInput argument TYPE (=%d) has to be 1, 2 or 3.\nOutput "
    "arguments are set according to: IVAL=0, IERR=1.\n",
    /* 170 qxerru 1036 */
    "Warning in QXblock utility subroutine BLO3MD:\nSubroutine called at wrong place\n(number of already "
    "defined parameters: %d\n maximum number of parameters        : %d\n Type of parameter (must be 3)       "
    ": %d )\nCall of BLO3MD is ignored.\n",
    /* 171 qxerru 1037 */
    "Warning in QXblock utility subroutine BLO3MI:\nSubroutine called at wrong place\n(number of already "
    "defined parameters: %d\n maximum number of parameters        : %d\n Type of parameter (must be 1)       "
    ": %d )\nCall of BLO3MI is ignored.\n",
    /* 172 qxerru 1038 */
    "Error in QXblock utility subroutine BLO3Rx:\nArgument NDIM (= %d) of %s parameter %s is wrong.\nMust be "
    "in the range 1 <= NDIM <= 6.\nYou have to modify your blockB subroutine correspondingly.\n",
    /* 173 qxerru 1039 */
    "Error in QXblock utility subroutine BLO3Rx:\nArgument DIM(%d) = %d of %s parameter %s is wrong.\nMust "
    "be greater than zero.\nYou have to modify your blockB subroutine correspondingly.\n",
    /* 174 qxerru 1040 */
    "Error in QXblock utility subroutine BLO3Px/BLO3Rx:\nDefinition of %s parameter %s is rejected, since "
    "all\nrequired %d parameters are already defined.\nYou have to modify your blockB subroutine "
    "correspondingly.\n",
    /* 175 qxerru 1041 */
    "Error in QXblock utility subroutine BLO3Rx:\nDefinition of %s parameter %s with its\n%d array elements "
    "is rejected, since more\nparameter elements defined as required\n(number of already defined parameter "
    "elements: %d,\n maximum number of parameter elements        : %d).\nYou have to modify your blockB "
    "subroutine correspondingly.\n",
    /* 176 qxerru 1042 */
    "Error in QXblock, after subroutine blockB has been called\nwith iopt=2: Not enough parameters "
    "defined\n(number of defined parameters          : %d,\n number of required parameters (SIG(6)): %d)\n",
    /* 177 qxerru 1043 */
    "Error in QXblock, after subroutine blockB has been called\nwith iopt=2: Not enough parameter elements "
    "defined\n(number of defined parameter elements : %d,\n number of required parameter elements: %d)\n",
    /* 178 qxerru 1044 */ "No error text available (wrong error number 44).\n",
    /* 179 qxerru 1045 */
    "Error in QXblock utility subroutine BLO3Tx:\nArgument NDIM (= %d) of %s-signal %s is wrong.\nMust be in "
    "the range 1 <= NDIM <= 6.\nYou have to modify your blockB subroutine correspondingly.\n",
    /* 180 qxerru 1046 */
    "Error in QXblock utility subroutine BLO3Tx:\nArgument DIM(%d) = %d of %s-signal %s is wrong.\nMust be "
    "greater than zero.\nYou have to modify your blockB subroutine correspondingly.\n",
    /* 181 qxerru 1047 */
    "Error in QXblock utility subroutine BLO3Sx/BLO3Tx:\nDefinition of %s-signal %s is rejected, since "
    "all\nrequired %d signals are already defined.\nYou have to modify your blockB subroutine "
    "correspondingly.\n",
    /* 182 qxerru 1048 */
    "Error in QXblock utility subroutine BLO3Sx:\nDefinition of signal \"%s\" is rejected since for this "
    "signal\ncategory already %d elements defined, which is the maximum.\nYou have to modify your blockB "
    "subroutine correspondingly.\n",
    /* 183 qxerru 1049 */ "No error text available (wrong error number 49).\n",
    /* 184 qxerru 1050 */ "No error text available (wrong error number 50).\n",
    /* 185 qxerru 1051 */
    "Error in QXblock, after subroutine blockB has been called\nwith iopt=2: Not enough %s-signals "
    "defined\n(number of defined signals : %d,\n number of required signals: %d)\n",
    /* 186 qxerru 1052 */
    "Error in QXblock, after subroutine blockB has been called\nwith iopt=2: Not enough %s-signal elements "
    "defined\n(number of defined signal elements : %d,\n number of required signal elements: %d)\n",
    /* 187 qxerru 1053 */
    "Error in QXblock auxiliary subroutine BLOLUB:\nNo more logical unit numbers available\n(maximum number "
    "of unit numbers: %d).\n",
    /* 188 storage    */ "No error text available (wrong error number %d).\n",
    /* 189 qxerrr 1   */ "Error in storage management (%d in %s).\n",
    /* 190 qxerrr 2   */ "Not enough character work space\n",
    /* 191 qxerrr 3   */ "Error in storage management: returned character\naddress is out of range.\n",
    /* 192 qxerrr 4   */ "Error in storage management: illegal memory location.\n",
    /* 193 qxerrr 5   */ "Work space not large enough. Storage exceeded.\n",
    /* 194 qxerrr 6   */ "\n",
    /* 195 qxerrr 7   */ "%s\n",
};
