// Numbers of the runtime's catalogued messages, one enum per section of the
// catalogue (texts in message_table.cpp).  Callers pass these names to
// rpderr_, qxerrs_, qxerru_, qxerrr_ and the section's index function.
//
// Every name is defined through its section's helper, which accepts only a
// number of that section: a name outside its section does not compile.  The
// entries that hold only a placeholder text ("Wrong error text ...", "No error
// text available ...") have no name, but for one that an integrator prints.
// The integrator messages are named in the integrators' interface.
#pragma once

#include <cstdint>

#include "integrators/integrator_interface.h"

// The numbers of each section, and the table entry of the text that the
// section prints for a number outside them.
enum MessageSectionBounds : int32_t {
    kIntegratorMessageFirst = 1,
    kIntegratorMessageLast = 50,
    kIntegratorUnknownEntry = 0,
    kSimulatorMessageFirst = 1,
    kSimulatorMessageLast = 81,
    kSimulatorUnknownEntry = 52,
    kUserMessageFirst = 1001,
    kUserMessageLast = 1053,
    kUserUnknownEntry = 134,
    kStorageMessageFirst = 1,
    kStorageMessageLast = 7,
    kStorageUnknownEntry = 188,
};

// The number itself when first <= number <= last; otherwise no constant.
consteval int32_t messageInSection(int32_t number, int32_t first, int32_t last)
{
    if (number < first || number > last)
        throw "message number outside its section of the catalogue";
    return number;
}
consteval int32_t integratorNumber(int32_t n)
{
    return messageInSection(n, kIntegratorMessageFirst, kIntegratorMessageLast);
}
consteval int32_t simulatorNumber(int32_t n)
{
    return messageInSection(n, kSimulatorMessageFirst, kSimulatorMessageLast);
}
consteval int32_t userNumber(int32_t n) { return messageInSection(n, kUserMessageFirst, kUserMessageLast); }
consteval int32_t storageNumber(int32_t n)
{
    return messageInSection(n, kStorageMessageFirst, kStorageMessageLast);
}

// Integrator messages (rpderr_): IntegratorMessage, named in the
// integrators' interface, whose names all lie in their section.
static_assert(integMsgInfoNotZeroOrOne == integratorNumber(1));
static_assert(integMsgWarningSuppressed == integratorNumber(50));

// Simulator messages (qxerrs_): settings, model checks and the integration.
enum SimulatorMessage : int32_t {
    simMsgSymbolicJacobianUnused = simulatorNumber(1),
    simMsgOdeMethodWithF5 = simulatorNumber(2),
    simMsgDaeMethodWithF3F4F5 = simulatorNumber(3),
    simMsgMexxWithF3 = simulatorNumber(4),
    simMsgSimulationEndBeforeStart = simulatorNumber(5),
    simMsgIncrementNegative = simulatorNumber(6),
    simMsgNoCommunicationInterval = simulatorNumber(7),
    simMsgIntervalCountNegative = simulatorNumber(8),
    simMsgToleranceNotPositive = simulatorNumber(9),
    simMsgMethodUndefined = simulatorNumber(10),
    simMsgMethodNotForDae = simulatorNumber(11),
    simMsgOdeMethodForHdae = simulatorNumber(12),
    simMsgMexxWithAlgebraic = simulatorNumber(13),
    simMsgGridType = simulatorNumber(14),
    simMsgNtNotPositive = simulatorNumber(15),
    simMsgDenseMode = simulatorNumber(16),
    simMsgEvGridFlag = simulatorNumber(17),
    simMsgEvUordNegative = simulatorNumber(18),
    simMsgErrorMode = simulatorNumber(19),
    simMsgJacFlag = simulatorNumber(20),
    simMsgXd0CompFlag = simulatorNumber(21),
    simMsgF3Flag = simulatorNumber(22),
    simMsgF4Flag = simulatorNumber(23),
    simMsgF5Flag = simulatorNumber(24),
    simMsgDebugFlag = simulatorNumber(25),
    simMsgPriDebugNotPositive = simulatorNumber(26),
    simMsgFmaxNegative = simulatorNumber(27),
    simMsgOrdMaxNegative = simulatorNumber(28),
    simMsgHmaxNegative = simulatorNumber(29),
    simMsgHminNegative = simulatorNumber(30),
    simMsgH0Negative = simulatorNumber(31),
    simMsgTEpsNegative = simulatorNumber(32),
    simMsgEvEpsNotPositive = simulatorNumber(33),
    simMsgEvIterNotPositive = simulatorNumber(34),
    simMsgDelayMinNegative = simulatorNumber(35),
    simMsgGridVectorMissingAutomatic = simulatorNumber(36),
    simMsgGridNotIncreasing = simulatorNumber(37),
    simMsgFinalTimeBeforeStart = simulatorNumber(38),
    simMsgNoIncrementNorIntervals = simulatorNumber(40),
    simMsgInputDiscontinuityPast = simulatorNumber(41),
    simMsgBlockSStatesExceeded = simulatorNumber(42),
    simMsgBlockSIndicatorsExceeded = simulatorNumber(43),
    simMsgBlockSCrossingDirection = simulatorNumber(44),
    simMsgMethodWithoutRootFinder = simulatorNumber(45),
    simMsgWrongAction = simulatorNumber(46),
    simMsgFmaxExceeded = simulatorNumber(47),
    simMsgMuchWork = simulatorNumber(48),
    simMsgTolerancesRaised = simulatorNumber(49),
    simMsgErrorTestUnsatisfiable = simulatorNumber(50),
    simMsgMuchWorkStiff = simulatorNumber(51),
    simMsgOutputIntervalTooSmall = simulatorNumber(52),
    simMsgCorrectorFailed = simulatorNumber(53),
    simMsgJacobianSingular = simulatorNumber(54),
    simMsgConvergenceAndErrorFailures = simulatorNumber(55),
    simMsgCorrectorIresMinusOne = simulatorNumber(56),
    simMsgCorrectorIresMinusTwo = simulatorNumber(57),
    simMsgInitialDerivativeFailed = simulatorNumber(58),
    simMsgRepeatedErrorTestFailures = simulatorNumber(59),
    simMsgSettingFlag = simulatorNumber(60),
    simMsgNextInputDiscontinuityPast = simulatorNumber(61), // the text of 41, during the integration
    simMsgBlockVInfoRange = simulatorNumber(62),
    simMsgBlockVStatesExceeded = simulatorNumber(63),
    simMsgBlockVStatesChanged = simulatorNumber(64),
    simMsgBlockVIndicatorsExceeded = simulatorNumber(65),
    simMsgBlockVIndicatorsChanged = simulatorNumber(66),
    simMsgBlockVTimeEventEarly = simulatorNumber(67),
    simMsgBlockVPriorityRange = simulatorNumber(68),
    simMsgEvUFlag = simulatorNumber(69),
    simMsgRkfixAutomaticGrid = simulatorNumber(70),
    simMsgGridVectorMissingEquidistant = simulatorNumber(71),
    simMsgModelGridWithoutStep = simulatorNumber(72),
    simMsgFexcepFlag = simulatorNumber(73),
    simMsgSharedMode = simulatorNumber(74),
    simMsgTscaleNotPositive = simulatorNumber(75),
    simMsgInlineUnknownsExceeded = simulatorNumber(76), // "nwiter (=%ld) > niter (%ld)"
    simMsgInlineDaeNeedsIdassl = simulatorNumber(77),
    simMsgIdasslNeedsInlineDae = simulatorNumber(78),
    simMsgInlineNeedsEuler = simulatorNumber(79),
    simMsgStepSizeTooSmall = simulatorNumber(80),      // T + H = T: the run ends
    simMsgMultiSimFileNotOpened = simulatorNumber(81), // names the file
};

// Block-interface messages (qxerru_): blockB's declarations and the block
// utilities.
enum UserMessage : int32_t {
    userMsgInfo1Range = userNumber(1001),
    userMsgInfo2Flag = userNumber(1002),
    userMsgSigNegative = userNumber(1003),
    userMsgDimNegative = userNumber(1004),
    userMsgDimsWithNf3 = userNumber(1005),
    userMsgDimsWithNf4 = userNumber(1006),
    userMsgDimsIncompatible = userNumber(1007),
    userMsgInfo3Flag = userNumber(1008),
    userMsgSubroutineNamesTooShort = userNumber(1009),
    userMsgBlockIdOutOfRange = userNumber(1010),
    userMsgBlockUndefined = userNumber(1011),
    userMsgBlo3ddTypeRange = userNumber(1015),
    userMsgBlo3ddValueNotPositive = userNumber(1016),
    userMsgBlo3deOutsideBlockB = userNumber(1017),
    userMsgBlo3deScalingLength = userNumber(1018),
    userMsgBlo3deType = userNumber(1019),
    userMsgBlo3diTypeRange = userNumber(1021),
    userMsgBlo3diValueNotPositive = userNumber(1022),
    userMsgBlo3diValueNegative = userNumber(1023),
    userMsgBlo3diValueNotFlag = userNumber(1024),
    userMsgBlo3diValueNot123 = userNumber(1025),
    userMsgBlo3diValueNot23 = userNumber(1026),
    userMsgBlo3diValueBelowZero = userNumber(1027),
    userMsgBlo3uxGu = userNumber(1031),
    userMsgBlo3uxGxd = userNumber(1032), // followed by userMsgBlo3uxKxd
    userMsgBlo3uxKxd = userNumber(1033),
    userMsgBlo3sidType = userNumber(1034),
    userMsgBlo3siiType = userNumber(1035),
    userMsgBlo3mdMisplaced = userNumber(1036),
    userMsgBlo3miMisplaced = userNumber(1037),
    userMsgParameterNdim = userNumber(1038),
    userMsgParameterDim = userNumber(1039),
    userMsgParametersComplete = userNumber(1040),
    userMsgParameterElementsExceeded = userNumber(1041),
    userMsgParametersMissing = userNumber(1042),
    userMsgParameterElementsMissing = userNumber(1043),
    userMsgSignalNdim = userNumber(1045),
    userMsgSignalDim = userNumber(1046),
    userMsgSignalsComplete = userNumber(1047),
    userMsgSignalElementsExceeded = userNumber(1048),
    userMsgSignalsMissing = userNumber(1051),
    userMsgSignalElementsMissing = userNumber(1052),
    userMsgNoUnitNumber = userNumber(1053),
};

// Storage and dialogue messages (qxerrr_).
enum StorageMessage : int32_t {
    storeMsgManagementError = storageNumber(1),
    storeMsgNoCharacterSpace = storageNumber(2),
    storeMsgCharacterAddressRange = storageNumber(3),
    storeMsgIllegalLocation = storageNumber(4),
    storeMsgWorkSpaceExceeded = storageNumber(5),
    storeMsgEmptyLine = storageNumber(6),
    storeMsgText = storageNumber(7),
};
