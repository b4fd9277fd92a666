#pragma once

// Astronomical events the Chinese calendar is built from: the instants the Sun's apparent longitude
// reaches a multiple of 15 degrees (the solar terms) and the new moons. Times are Julian days in
// universal time; the Sun and Moon come from VSOP87 and ELP 2000-82 (libnova), referred to the
// ecliptic and equinox of date.
namespace LunarAstro {

// TT - UT in seconds for a decimal year (polynomials of Espenak and Meeus).
double DeltaTSeconds(double year);

// Apparent geocentric longitude of the Sun in degrees [0, 360) at a dynamical-time Julian day.
double SunApparentLongitude(double jde);

// Moon's longitude minus the Sun's in degrees (-180, 180] at a dynamical-time Julian day.
double MoonSunElongation(double jde);

// Universal time of the solar term numbered n (0 = 小寒 early in January of the year, 23 = 冬至 in
// December) of the Gregorian year.
double SolarTermUt(int year, int n);

// Universal time of the new moon nearest to the given universal time.
double NewMoonNear(double jdUt);

// The Julian day number of the calendar day in China's time holding the instant: UTC+8, and the local
// time of Beijing before 1929.
int ChinaDayNumber(double jdUt);

}  // namespace LunarAstro
