// DASSL on its test problems reproduces, bit for bit, the runs recorded when
// the table below was made: the same steps, residual evaluations, iteration
// matrices, error-test and corrector failures, and the same final values.
// The runs cover dense and banded matrices, from the Jacobian and by
// differences, and the consistent initial derivatives, so that a changed order
// of operations in the step, the norms or the linear algebra shows as soon as
// it changes one bit of one run.  The final values are hexadecimal literals;
// a failing case prints its actual row in the same form.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/integrators/dassl_problems.h"
#include "tests/integrators/recorded_services.h"

using namespace dassl_test;

namespace {

// Folds two independent choices into one value: whether the problem's own Jacobian routine is used
// or differences, and whether the matrix is dense or banded. run() splits it again into two flags
// by comparing against the named values, so a new enumerator that is not added to those
// comparisons would run as dense differences without any error.
enum class Matrix { Differences, Jacobian, BandDifferences, BandJacobian };

// One way of running one problem. The name doubles as the key that ties a variant to its rows in
// kRecorded, where it is matched by its characters, so renaming a variant means renaming its rows
// as well.
struct Variant {
    const char* name;
    // A function rather than a stored Problem, so that run() gets a fresh one per call and can
    // overwrite its jac and yp0 without the change reaching another variant that shares the same
    // maker.
    Problem (*make)();
    Matrix matrix;
    bool consistentStart; // infoInitialDerivatives = 1 from zero derivatives
};

// Names must be unique, because variantNamed() returns the first match and a second entry of the
// same name would never be run from the table. BandJacobian goes with heatProblem alone here,
// since run() then installs heatBandJac whatever the problem is. A new entry needs one row in
// kRecorded for each tolerance the first test walks through.
const Variant kVariants[] = {
    {"robertson_ode_differences", robertsonOdeProblem, Matrix::Differences, false},
    {"robertson_ode_jacobian", robertsonOdeProblem, Matrix::Jacobian, false},
    {"robertson_dae_jacobian", robertsonDaeProblem, Matrix::Jacobian, false},
    {"robertson_dae_consistent", robertsonDaeProblem, Matrix::Jacobian, true},
    {"hires_differences", hiresProblem, Matrix::Differences, false},
    {"hires_jacobian", hiresProblem, Matrix::Jacobian, false},
    {"van_der_pol", vanDerPolProblem, Matrix::Differences, false},
    {"linear", linearProblem, Matrix::Differences, false},
    {"heat_dense_jacobian", heatProblem, Matrix::Jacobian, false},
    {"heat_band_differences", heatProblem, Matrix::BandDifferences, false},
    {"heat_band_jacobian", heatProblem, Matrix::BandJacobian, false},
};

// What one run leaves behind, and the unit of comparison. The member order is shared by three
// other places: the return list of run(), the text built by rowText() and the braces in kRecorded.
// Six neighbouring members have the same type, so swapping two of them in one place still compiles
// and merely puts counts under the wrong name.
struct Outcome {
    int32_t idid, steps, residuals, jacobians, errorTestFailures, correctorFailures;
    std::vector<double> y;
    // Compares the six integers and then the vectors, first by length and then element by element
    // with ==, without a tolerance. For finite nonzero values a difference in the last bit is
    // therefore enough to make two outcomes unequal. A NaN in y equals nothing, itself included,
    // so a run ending in one could not match any row.
    bool operator==(const Outcome&) const = default;
};

// Integrates the variant from its start to its end point with rtol 10^-digits
// and atol rtol*1e-4 (as the DASSL benchmark does).
Outcome run(const Variant& v, int32_t digits)
{
    // A local copy, altered below before the Runner is built from it; both adjustments have to
    // stay ahead of that construction to be part of the run from its start.
    Problem p = v.make();
    if (v.matrix == Matrix::BandJacobian)
        p.jac = heatBandJac;
    // Keeps the length of yp0 and replaces the values. The same flag sets infoInitialDerivatives
    // further down, so zeroed derivatives go together with the request to compute consistent ones;
    // the other variants keep the derivatives that came with the problem.
    if (v.consistentStart)
        p.yp0.assign(p.yp0.size(), 0.0);
    // For digits = 4 this gives an rtol of about 1e-4 and, in the next line, an atol of about
    // 1e-8; for digits = 10 they are about 1e-10 and 1e-14. The tolerances feed the whole run, so
    // computing them by another formula, even one that differs just in the last bit, can change
    // the recorded numbers.
    const double rtol = std::pow(10.0, -static_cast<double>(digits));
    Runner r(p, rtol, rtol * 1e-4);
    // The first flag asks for the Jacobian routine, the second for band storage. BandDifferences,
    // for example, passes false and true, and Jacobian passes true and false. The choice has to be
    // made before integrateAcross().
    r.useMatrix(p, v.matrix == Matrix::Jacobian || v.matrix == Matrix::BandJacobian,
                v.matrix == Matrix::BandDifferences || v.matrix == Matrix::BandJacobian);
    // Written in both cases, so the setting follows the variant and does not lean on what the slot
    // held before.
    slot(r.info, infoInitialDerivatives) = v.consistentStart ? 1 : 0;
    // Has to come before the counters and y are read, since those are the state this call leaves
    // in r. A negative idid gets no special treatment: the outcome is returned like any other. The
    // row for robertson_dae_consistent at 10 digits is such a case, with idid -12, 0 steps, 76
    // residual evaluations and 17 matrices.
    const int32_t idid = r.integrateAcross(p.tend);
    return {idid,
            r.steps(),
            r.residuals(),
            r.jacobians(),
            slot(r.istat, istatErrorTestFailures),
            slot(r.istat, istatCorrectorFailures),
            r.y};
}

// Produces a line that can be pasted into kRecorded as it stands. Three braces are opened, for the
// row, its Outcome and the vector y, and the closing text ends all three and adds the comma
// between rows. Any change to the members of Recorded or Outcome has to be followed here, or the
// printed rows no longer compile or land in the wrong members.
std::string rowText(const char* name, int32_t digits, const Outcome& o)
{
    // The name is wrapped in std::string so that the + signs join strings; a literal and a plain
    // char pointer cannot be added.
    std::string text =
        "{\"" + std::string(name) + "\", " + std::to_string(digits) + ", {" + std::to_string(o.idid) + ", " +
        std::to_string(o.steps) + ", " + std::to_string(o.residuals) + ", " + std::to_string(o.jacobians) +
        ", " + std::to_string(o.errorTestFailures) + ", " + std::to_string(o.correctorFailures) + ", {";
    for (size_t i = 0; i < o.y.size(); ++i) {
        // Wide enough for any finite double with its separator: two characters for the comma and
        // space, five for "-0x1.", thirteen hexadecimal digits, six for an exponent such as
        // "p-1022" and the terminating zero make 27.
        char value[40];
        // %a writes the exact binary value, so the literal read back by the compiler is the same
        // double, which a short decimal form would not ensure. Trailing zero digits are dropped:
        // 1.0 prints as 0x1p+0, and a table value with twelve digits after the point is complete,
        // not cut off. The first value gets no separator.
        std::snprintf(value, sizeof value, "%s%a", i == 0 ? "" : ", ", o.y[i]);
        text += value;
    }
    return text + "}}},";
}

// One expected result, keyed by the pair of variant name and digits. The digits are the argument
// given to run(), not the tolerance itself.
struct Recorded {
    const char* variant;
    int32_t digits;
    Outcome outcome;
};

// Holds 44 rows, 11 variants at 4 tolerances. In the row van_der_pol at 4 digits, the numbers read
// idid 3, 805 steps, 1443 residual evaluations, 135 matrices, 23 error-test failures and 0
// corrector failures, followed by the two final values. The dense and band Jacobian rows of the
// heat problem agree in every digit, while the band differences rows deviate in the last places:
// at 4 digits the first value ends in 539p-3 for the former two and in 53ap-3 for the latter.
const Recorded kRecorded[] = {
    {"robertson_ode_differences",
     4,
     {3, 103, 136, 21, 2, 0, {0x1.6e7f26f845dafp-1, 0x1.34379fa3bf165p-17, 0x1.22ff49a03502dp-2}}},
    {"robertson_ode_differences",
     6,
     {3, 190, 271, 30, 1, 0, {0x1.6e80ea244af6fp-1, 0x1.3437672b082edp-17, 0x1.22fbc3489bbbap-2}}},
    {"robertson_ode_differences",
     8,
     {3, 389, 482, 36, 6, 0, {0x1.6e80e354c99c1p-1, 0x1.3437262898afbp-17, 0x1.22fbd0e820777p-2}}},
    {"robertson_ode_differences",
     10,
     {3, 683, 944, 53, 9, 0, {0x1.6e80e2b5e6a6ap-1, 0x1.343724960c3d7p-17, 0x1.22fbd225e9868p-2}}},
    {"robertson_ode_jacobian",
     4,
     {3, 103, 136, 21, 2, 0, {0x1.6e7f26f88b54ep-1, 0x1.34379fa1dc945p-17, 0x1.22ff499faa129p-2}}},
    {"robertson_ode_jacobian",
     6,
     {3, 190, 271, 30, 1, 0, {0x1.6e80ea244af77p-1, 0x1.3437672b0a56p-17, 0x1.22fbc3489bbabp-2}}},
    {"robertson_ode_jacobian",
     8,
     {3, 389, 482, 36, 6, 0, {0x1.6e80e354ca3e9p-1, 0x1.3437262897dbbp-17, 0x1.22fbd0e81f31ap-2}}},
    {"robertson_ode_jacobian",
     10,
     {3, 692, 1010, 55, 11, 0, {0x1.6e80e2b50e6a2p-1, 0x1.34372493dc5bcp-17, 0x1.22fbd2279a04dp-2}}},
    {"robertson_dae_jacobian",
     4,
     {3, 103, 136, 21, 2, 0, {0x1.6e7f26f882bc7p-1, 0x1.34379fa4909eap-17, 0x1.22ff499fbb3e1p-2}}},
    {"robertson_dae_jacobian",
     6,
     {3, 190, 270, 30, 1, 0, {0x1.6e80ea244285ap-1, 0x1.3437672c0dd75p-17, 0x1.22fbc348ac9cep-2}}},
    {"robertson_dae_jacobian",
     8,
     {3, 372, 467, 37, 3, 0, {0x1.6e80e2fb81a4p-1, 0x1.3437254f8344fp-17, 0x1.22fbd198a3e26p-2}}},
    {"robertson_dae_jacobian",
     10,
     {3, 1027, 1415, 56, 14, 0, {0x1.6e80e2b5b4e12p-1, 0x1.343724958e9fep-17, 0x1.22fbd2264bc19p-2}}},
    {"robertson_dae_consistent",
     4,
     {3, 107, 180, 29, 3, 0, {0x1.6e7ec99f8325bp-1, 0x1.3410807499fd7p-17, 0x1.2300049ff8cbdp-2}}},
    {"robertson_dae_consistent",
     6,
     {3, 202, 314, 44, 2, 0, {0x1.6e80e6553b3adp-1, 0x1.3437299aa2a89p-17, 0x1.22fbcae73655p-2}}},
    {"robertson_dae_consistent",
     8,
     {3, 473, 714, 57, 7, 0, {0x1.6e80e314aea34p-1, 0x1.343725989397bp-17, 0x1.22fbd16a6d71ap-2}}},
    {"robertson_dae_consistent", 10, {-12, 0, 76, 17, 0, 0, {0x1p+0, 0x0p+0, 0x0p+0}}},
    {"hires_differences",
     4,
     {3,
      273,
      446,
      38,
      6,
      0,
      {0x1.8283e655952bcp-11, 0x1.2e8c2ed96eb54p-13, 0x1.ee1eaba94d34ep-15, 0x1.343ba91822dcfp-10,
       0x1.392139b9ea34p-9, 0x1.996b2a55df473p-8, 0x1.75cd15d3dae58p-9, 0x1.754f2d58ca95ep-9}}},
    {"hires_differences",
     6,
     {3,
      511,
      781,
      49,
      18,
      0,
      {0x1.8278227d15121p-11, 0x1.2e82e76127a19p-13, 0x1.edfba9f49d29bp-15, 0x1.3430acadf25c9p-10,
       0x1.38c9387d28de5p-9, 0x1.98e12022a72adp-8, 0x1.758e5ff107563p-9, 0x1.758de33b9e24cp-9}}},
    {"hires_differences",
     8,
     {3,
      954,
      1326,
      60,
      18,
      0,
      {0x1.8278155f8ed9fp-11, 0x1.2e82dd0ada606p-13, 0x1.edfb82cbf8c4cp-15, 0x1.3430a07eeab81p-10,
       0x1.38c8d562b3d2ep-9, 0x1.98e087509d122p-8, 0x1.758e150293e12p-9, 0x1.758e2e2a119ap-9}}},
    {"hires_differences",
     10,
     {3,
      1939,
      2616,
      92,
      30,
      0,
      {0x1.827815252db6dp-11, 0x1.2e82dcdcd4b06p-13, 0x1.edfb821de2ff2p-15, 0x1.3430a048a7125p-10,
       0x1.38c8d3aad8ecfp-9, 0x1.98e0849e0860ap-8, 0x1.758e13ce44c31p-9, 0x1.758e2f5e60b72p-9}}},
    {"hires_jacobian",
     4,
     {3,
      273,
      448,
      38,
      6,
      0,
      {0x1.8283e65542e4bp-11, 0x1.2e8c2ed92dd3dp-13, 0x1.ee1eaba8583a9p-15, 0x1.343ba917d63a6p-10,
       0x1.392139b780ea4p-9, 0x1.996b2a521634cp-8, 0x1.75cd15d22a34bp-9, 0x1.754f2d5a7b45dp-9}}},
    {"hires_jacobian",
     6,
     {3,
      505,
      790,
      47,
      16,
      0,
      {0x1.8278232494b11p-11, 0x1.2e82e7e5d7e6fp-13, 0x1.edfbabc7a8f93p-15, 0x1.3430ad4aea978p-10,
       0x1.38c93c9fc8297p-9, 0x1.98e12e6265dd2p-8, 0x1.758e5146c4641p-9, 0x1.758df1e5e117p-9}}},
    {"hires_jacobian",
     8,
     {3,
      1421,
      1879,
      67,
      15,
      0,
      {0x1.8278155274ac4p-11, 0x1.2e82dd004e7ebp-13, 0x1.edfb82a96ec71p-15, 0x1.3430a0709eedcp-10,
       0x1.38c8d523aeb61p-9, 0x1.98e087044c647p-8, 0x1.758e14c1e1ff3p-9, 0x1.758e2e6ac37eap-9}}},
    {"hires_jacobian",
     10,
     {3,
      1935,
      2549,
      88,
      35,
      0,
      {0x1.82781525626dfp-11, 0x1.2e82dcdcff575p-13, 0x1.edfb821e69893p-15, 0x1.3430a048e1b21p-10,
       0x1.38c8d3abba5a8p-9, 0x1.98e0849f2ccf4p-8, 0x1.758e13cef1d93p-9, 0x1.758e2f5db3a15p-9}}},
    {"van_der_pol", 4, {3, 805, 1443, 135, 23, 0, {0x1.b4874b9bdf2a2p+0, -0x1.c9a63ec69344fp-1}}},
    {"van_der_pol", 6, {3, 1335, 2262, 155, 32, 0, {0x1.b4c6e60bb932ap+0, -0x1.c91f66b522b4p-1}}},
    {"van_der_pol", 8, {3, 3298, 4978, 215, 69, 0, {0x1.b4c766c4f2e2ap+0, -0x1.c91e5e3769ebfp-1}}},
    {"van_der_pol", 10, {3, 7151, 10481, 268, 71, 0, {0x1.b4c768906451ap+0, -0x1.c91e5a6cba6fep-1}}},
    {"linear", 4, {3, 83, 132, 27, 1, 0, {0x1.b9a920590a9c3p-8, 0x1.b99bca6d125b1p-8}}},
    {"linear", 6, {3, 150, 184, 30, 0, 0, {0x1.b9993b87b4889p-8, 0x1.b98ef584c7eb5p-8}}},
    {"linear", 8, {3, 273, 318, 37, 4, 0, {0x1.b99920de75e42p-8, 0x1.b98edd1cb541ep-8}}},
    {"linear", 10, {3, 522, 601, 42, 0, 0, {0x1.b9991feb6e308p-8, 0x1.b98edc3bbdbc8p-8}}},
    {"heat_dense_jacobian",
     4,
     {3, 12, 16, 10, 0, 0, {0x1.10f8b8676e539p-3, 0x1.0dec35de0b416p-2, 0x1.8d5479e58657dp-2,
                            0x1.01ee482dee58cp-1, 0x1.376f5184fbcbfp-1, 0x1.65fb60dcf57adp-1,
                            0x1.8c8846d3e963fp-1, 0x1.aa398ef6d10fbp-1, 0x1.be656c74016c8p-1,
                            0x1.c8988520b1849p-1, 0x1.c8988520b1849p-1, 0x1.be656c74016c8p-1,
                            0x1.aa398ef6d10fap-1, 0x1.8c8846d3e963ep-1, 0x1.65fb60dcf57acp-1,
                            0x1.376f5184fbcbep-1, 0x1.01ee482dee58bp-1, 0x1.8d5479e58657dp-2,
                            0x1.0dec35de0b417p-2, 0x1.10f8b8676e53ap-3}}},
    {"heat_dense_jacobian",
     6,
     {3, 22, 30, 15, 0, 0, {0x1.10fb166606233p-3, 0x1.0dee8d17e9686p-2, 0x1.8d57ebf73837bp-2,
                            0x1.01f084c895918p-1, 0x1.377204e6f0613p-1, 0x1.65fe7b9476c95p-1,
                            0x1.8c8bb7204910dp-1, 0x1.aa3d412df8522p-1, 0x1.be694b72e5154p-1,
                            0x1.c89c7ac431ad5p-1, 0x1.c89c7ac431ad6p-1, 0x1.be694b72e5154p-1,
                            0x1.aa3d412df8524p-1, 0x1.8c8bb7204910bp-1, 0x1.65fe7b9476c96p-1,
                            0x1.377204e6f0614p-1, 0x1.01f084c895917p-1, 0x1.8d57ebf73837dp-2,
                            0x1.0dee8d17e9686p-2, 0x1.10fb166606233p-3}}},
    {"heat_dense_jacobian",
     8,
     {3, 38, 51, 21, 2, 0, {0x1.10fb1cfe8dbcap-3, 0x1.0dee939d94fadp-2, 0x1.8d57f590ff5bap-2,
                            0x1.01f08b0413607p-1, 0x1.37720c6d646c4p-1, 0x1.65fe843ad86a6p-1,
                            0x1.8c8bc0b52114dp-1, 0x1.aa3d4b7a7bd99p-1, 0x1.be69563c2ee9ap-1,
                            0x1.c89c85cc930e4p-1, 0x1.c89c85cc930e3p-1, 0x1.be69563c2ee9ap-1,
                            0x1.aa3d4b7a7bd99p-1, 0x1.8c8bc0b52114ep-1, 0x1.65fe843ad86a7p-1,
                            0x1.37720c6d646c3p-1, 0x1.01f08b0413608p-1, 0x1.8d57f590ff5b9p-2,
                            0x1.0dee939d94fadp-2, 0x1.10fb1cfe8dbcap-3}}},
    {"heat_dense_jacobian",
     10,
     {3, 51, 74, 27, 0, 0, {0x1.10fb1d89a9896p-3, 0x1.0dee942723068p-2, 0x1.8d57f65b7aedp-2,
                            0x1.01f08b8784f62p-1, 0x1.37720d0c1a21cp-1, 0x1.65fe84f146a62p-1,
                            0x1.8c8bc17f34969p-1, 0x1.aa3d4c53b1088p-1, 0x1.be69571faba52p-1,
                            0x1.c89c86b5426cbp-1, 0x1.c89c86b5426cbp-1, 0x1.be69571faba51p-1,
                            0x1.aa3d4c53b1088p-1, 0x1.8c8bc17f3496ap-1, 0x1.65fe84f146a62p-1,
                            0x1.37720d0c1a21dp-1, 0x1.01f08b8784f62p-1, 0x1.8d57f65b7aed1p-2,
                            0x1.0dee942723068p-2, 0x1.10fb1d89a9898p-3}}},
    {"heat_band_differences",
     4,
     {3, 12, 16, 10, 0, 0, {0x1.10f8b8676e53ap-3, 0x1.0dec35de0b415p-2, 0x1.8d5479e58657dp-2,
                            0x1.01ee482dee58bp-1, 0x1.376f5184fbcbep-1, 0x1.65fb60dcf57adp-1,
                            0x1.8c8846d3e963ep-1, 0x1.aa398ef6d10fbp-1, 0x1.be656c74016c8p-1,
                            0x1.c8988520b184ap-1, 0x1.c8988520b1849p-1, 0x1.be656c74016c9p-1,
                            0x1.aa398ef6d10fap-1, 0x1.8c8846d3e963ep-1, 0x1.65fb60dcf57adp-1,
                            0x1.376f5184fbcbep-1, 0x1.01ee482dee58cp-1, 0x1.8d5479e58657fp-2,
                            0x1.0dec35de0b416p-2, 0x1.10f8b8676e53ap-3}}},
    {"heat_band_differences",
     6,
     {3, 22, 30, 15, 0, 0, {0x1.10fb166606234p-3, 0x1.0dee8d17e9686p-2, 0x1.8d57ebf73837bp-2,
                            0x1.01f084c895917p-1, 0x1.377204e6f0613p-1, 0x1.65fe7b9476c96p-1,
                            0x1.8c8bb7204910ap-1, 0x1.aa3d412df8523p-1, 0x1.be694b72e5154p-1,
                            0x1.c89c7ac431ad3p-1, 0x1.c89c7ac431ad5p-1, 0x1.be694b72e5155p-1,
                            0x1.aa3d412df8523p-1, 0x1.8c8bb7204910bp-1, 0x1.65fe7b9476c96p-1,
                            0x1.377204e6f0614p-1, 0x1.01f084c895918p-1, 0x1.8d57ebf73837ep-2,
                            0x1.0dee8d17e9686p-2, 0x1.10fb166606233p-3}}},
    {"heat_band_differences",
     8,
     {3, 38, 51, 21, 2, 0, {0x1.10fb1cfe8dbc9p-3, 0x1.0dee939d94fabp-2, 0x1.8d57f590ff5b9p-2,
                            0x1.01f08b0413607p-1, 0x1.37720c6d646c4p-1, 0x1.65fe843ad86a7p-1,
                            0x1.8c8bc0b52114ep-1, 0x1.aa3d4b7a7bd99p-1, 0x1.be69563c2ee9ap-1,
                            0x1.c89c85cc930e4p-1, 0x1.c89c85cc930e4p-1, 0x1.be69563c2ee9ap-1,
                            0x1.aa3d4b7a7bd99p-1, 0x1.8c8bc0b52114dp-1, 0x1.65fe843ad86a8p-1,
                            0x1.37720c6d646c3p-1, 0x1.01f08b0413607p-1, 0x1.8d57f590ff5b7p-2,
                            0x1.0dee939d94facp-2, 0x1.10fb1cfe8dbc9p-3}}},
    {"heat_band_differences",
     10,
     {3, 51, 74, 27, 0, 0, {0x1.10fb1d89a9897p-3, 0x1.0dee942723069p-2, 0x1.8d57f65b7aecfp-2,
                            0x1.01f08b8784f63p-1, 0x1.37720d0c1a21cp-1, 0x1.65fe84f146a61p-1,
                            0x1.8c8bc17f34966p-1, 0x1.aa3d4c53b1086p-1, 0x1.be69571faba4fp-1,
                            0x1.c89c86b5426c9p-1, 0x1.c89c86b5426c9p-1, 0x1.be69571faba4fp-1,
                            0x1.aa3d4c53b1086p-1, 0x1.8c8bc17f34966p-1, 0x1.65fe84f146a62p-1,
                            0x1.37720d0c1a21cp-1, 0x1.01f08b8784f62p-1, 0x1.8d57f65b7aedp-2,
                            0x1.0dee94272306ap-2, 0x1.10fb1d89a9897p-3}}},
    {"heat_band_jacobian",
     4,
     {3, 12, 16, 10, 0, 0, {0x1.10f8b8676e539p-3, 0x1.0dec35de0b416p-2, 0x1.8d5479e58657dp-2,
                            0x1.01ee482dee58cp-1, 0x1.376f5184fbcbfp-1, 0x1.65fb60dcf57adp-1,
                            0x1.8c8846d3e963fp-1, 0x1.aa398ef6d10fbp-1, 0x1.be656c74016c8p-1,
                            0x1.c8988520b1849p-1, 0x1.c8988520b1849p-1, 0x1.be656c74016c8p-1,
                            0x1.aa398ef6d10fap-1, 0x1.8c8846d3e963ep-1, 0x1.65fb60dcf57acp-1,
                            0x1.376f5184fbcbep-1, 0x1.01ee482dee58bp-1, 0x1.8d5479e58657dp-2,
                            0x1.0dec35de0b417p-2, 0x1.10f8b8676e53ap-3}}},
    {"heat_band_jacobian",
     6,
     {3, 22, 30, 15, 0, 0, {0x1.10fb166606233p-3, 0x1.0dee8d17e9686p-2, 0x1.8d57ebf73837bp-2,
                            0x1.01f084c895918p-1, 0x1.377204e6f0613p-1, 0x1.65fe7b9476c95p-1,
                            0x1.8c8bb7204910dp-1, 0x1.aa3d412df8522p-1, 0x1.be694b72e5154p-1,
                            0x1.c89c7ac431ad5p-1, 0x1.c89c7ac431ad6p-1, 0x1.be694b72e5154p-1,
                            0x1.aa3d412df8524p-1, 0x1.8c8bb7204910bp-1, 0x1.65fe7b9476c96p-1,
                            0x1.377204e6f0614p-1, 0x1.01f084c895917p-1, 0x1.8d57ebf73837dp-2,
                            0x1.0dee8d17e9686p-2, 0x1.10fb166606233p-3}}},
    {"heat_band_jacobian",
     8,
     {3, 38, 51, 21, 2, 0, {0x1.10fb1cfe8dbcap-3, 0x1.0dee939d94fadp-2, 0x1.8d57f590ff5bap-2,
                            0x1.01f08b0413607p-1, 0x1.37720c6d646c4p-1, 0x1.65fe843ad86a6p-1,
                            0x1.8c8bc0b52114dp-1, 0x1.aa3d4b7a7bd99p-1, 0x1.be69563c2ee9ap-1,
                            0x1.c89c85cc930e4p-1, 0x1.c89c85cc930e3p-1, 0x1.be69563c2ee9ap-1,
                            0x1.aa3d4b7a7bd99p-1, 0x1.8c8bc0b52114ep-1, 0x1.65fe843ad86a7p-1,
                            0x1.37720c6d646c3p-1, 0x1.01f08b0413608p-1, 0x1.8d57f590ff5b9p-2,
                            0x1.0dee939d94fadp-2, 0x1.10fb1cfe8dbcap-3}}},
    {"heat_band_jacobian",
     10,
     {3, 51, 74, 27, 0, 0, {0x1.10fb1d89a9896p-3, 0x1.0dee942723068p-2, 0x1.8d57f65b7aedp-2,
                            0x1.01f08b8784f62p-1, 0x1.37720d0c1a21cp-1, 0x1.65fe84f146a62p-1,
                            0x1.8c8bc17f34969p-1, 0x1.aa3d4c53b1088p-1, 0x1.be69571faba52p-1,
                            0x1.c89c86b5426cbp-1, 0x1.c89c86b5426cbp-1, 0x1.be69571faba51p-1,
                            0x1.aa3d4c53b1088p-1, 0x1.8c8bc17f3496ap-1, 0x1.65fe84f146a62p-1,
                            0x1.37720d0c1a21dp-1, 0x1.01f08b8784f62p-1, 0x1.8d57f65b7aed1p-2,
                            0x1.0dee942723068p-2, 0x1.10fb1d89a9898p-3}}},
};

// Returns a pointer into kVariants, which lives as long as the program, so the caller neither
// frees it nor has to copy the entry. An unknown name gives null, and the caller must check for
// that before dereferencing.
const Variant* variantNamed(const std::string& name)
{
    // The loop variable has to be a reference: with a copy, the address returned would be that of
    // a local that is gone after the return.
    for (const Variant& v : kVariants)
        if (name == v.name)
            return &v;
    return nullptr;
}

// Guards the other test, which walks through kRecorded and so would pass over a variant that has
// no row. This one goes the opposite way, from the variants to the table, and checks presence
// alone; the values are compared in the other test.
TEST(DasslReference, EveryVariantAtEveryToleranceIsRecorded)
{
    // Collects the text of all absent rows instead of stopping at the first, so one failing run
    // prints everything that has to be added to the table.
    std::string missing;
    for (const Variant& v : kVariants) {
        // Visits 4, 6, 8 and 10. Extending the range calls for new rows for all variants; a row
        // with digits outside it is not asked for here but is still run by the other test.
        for (int32_t digits = 4; digits <= 10; digits += 2) {
            bool found = false;
            // Making one side a std::string compares the characters; two plain char pointers would
            // be compared by address, which need not agree for equal literals in two tables.
            for (const Recorded& r : kRecorded)
                found = found || (r.variant == std::string(v.name) && r.digits == digits);
            // The integration runs just for pairs without a row, so with a complete table this
            // test costs no more than the lookups.
            if (!found)
                missing += rowText(v.name, digits, run(v, digits)) + "\n";
        }
    }
    EXPECT_EQ(missing, "");
}

// Driven by the table, so a row is checked even if its digits lie outside the range of the test
// above. A mismatch does not end the loop, and one run reports all rows that changed, which shows
// whether a change touches one problem or matrix form or all of them.
TEST(DasslReference, RunsRepeatTheRecordedOnesBitForBit)
{
    for (const Recorded& r : kRecorded) {
        const Variant* v = variantNamed(r.variant);
        // An assertion rather than an expectation, because v is dereferenced in the next line. It
        // leaves the test at once, so a misspelt name in the table also keeps the rows after it
        // from being run.
        ASSERT_NE(v, nullptr) << r.variant;
        const Outcome o = run(*v, r.digits);
        // Passing the comparison as a bool leaves the message to rowText(), whose output has the
        // form of the table. The text is built on failure alone and gives the actual row; the
        // expected one stands in kRecorded under the same name and digits.
        EXPECT_TRUE(o == r.outcome) << "actual:\n" << rowText(r.variant, r.digits, o);
        // Comes after the comparison, once per completed row. The outcome o holds its own integers
        // and its own vector, so it does not depend on anything this call resets.
        integrator_test::clearServices();
    }
}

} // namespace
