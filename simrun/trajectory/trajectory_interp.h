// Evaluation of a trajectory at arbitrary abscissa values: interval search
// that starts from the previous position, linear interpolation, convex
// Hermite splines of orders 1 to 4 over the polygon of the data points,
// extrapolation, discontinuities (two equal consecutive abscissa values) as
// time events, and extraction of x-y curves.
//
// Two abscissa values a <= b are equal when b is not greater than the next
// distinct value of a: a*(1 + 100 eps) for a > 100 eps, a*(1 - 100 eps) for
// a < -100 eps, else 200 eps, with eps the epsilon of the data (float for
// realMatrix data, double otherwise).
#pragma once

#include "simrun/trajectory/trajectory.h"

// Builds (or rebuilds) the evaluation of the named signals (all when names is
// null) positioned at x0: 0; 1 when some names are unknown (they evaluate to 0
// and are listed in the message buffer); 2 on an error.
int atrajEvalInit(Atrajectory* traj, char** names, int32_t count, double x0);
// All evaluated signals at x: 0, or 1 (every output 0) on an error.
int atrajEvalR(Atrajectory* traj, double x, float* values);
int atrajEvalD(Atrajectory* traj, double x, double* values);
int atrajEvalRowR(Atrajectory* traj, double x, double* values);
int atrajEvalRowD(Atrajectory* traj, double x, double* values);
// The nearest discontinuity ahead (or the largest end), and whether it is one.
double atrajNextEvent(Atrajectory* traj, int* pending);
// Moves past the pending discontinuity at atrajNextEvent.
void atrajPassEvent(Atrajectory* traj);
// Curves y over x: 0 (addresses inside the trajectory), 1 (new arrays that the
// caller releases with free) or 2 (error).
int atrajCurveR(Atrajectory* traj, const char* xName, const char* yName, int32_t* n, float** x, float** y);
int atrajCurveD(Atrajectory* traj, const char* xName, int32_t xIndex, const char* yName, int32_t yIndex,
                int32_t* n, double** x, double** y, double window);
int atrajCurveRTime(Atrajectory* traj, const char* yName, int32_t* n, float** x, float** y);
int atrajCurveDTime(Atrajectory* traj, const char* yName, int32_t* n, double** x, double** y);
int atrajCurveDNames(Atrajectory* traj, const char* xName, const char* yName, int32_t* n, double** x,
                     double** y);
int atrajCurveDIndex(Atrajectory* traj, const char* xName, int32_t xIndex, const char* yName, int32_t yIndex,
                     int32_t* n, double** x, double** y);

// Releases an evaluation structure (nothing for null).
void atrajEvalFree(AtrajEval* eval);
