/*
 * Finds the instants of solar terms and new moons by iteration and assigns an instant to a
 * calendar day in China. The searches step in universal time and convert to dynamical time through
 * DeltaTSeconds before each evaluation of a longitude, since the longitude functions expect
 * dynamical time. Angles are in degrees and pass through the two normalizing functions, so a
 * difference across 0 degrees still comes out small.
 */
#include "calendar/LunarAstro.h"

#include <libnova/lunar.h>
#include <libnova/nutation.h>
#include <libnova/solar.h>

#include <cmath>
#include <initializer_list>

namespace LunarAstro {
namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kDegPerRad = 180.0 / M_PI;
constexpr double kArcsec = 1.0 / 3600.0;

double Normalize360(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

double Normalize180(double a) {
    a = Normalize360(a);
    return a > 180.0 ? a - 360.0 : a;
}

// libnova gives both bodies on the mean ecliptic and equinox of J2000; the calendar needs them on the
// ecliptic of date. Ecliptic precession (Meeus, Astronomical Algorithms, eq. 21.5 and 21.6).
double PrecessLongitude(double lambda0, double beta0, double jde) {
    // Julian centuries from J2000. At t = 0 both eta and p vanish and the formula returns lambda0
    // itself.
    const double t = (jde - kJ2000) / 36525.0;
    const double eta = (47.0029 * t - 0.03302 * t * t + 0.000060 * t * t * t) * kArcsec / kDegPerRad;
    const double pi = (174.876384 - (869.8089 * t - 0.03536 * t * t) * kArcsec) / kDegPerRad;
    const double p = (5029.0966 * t + 1.11113 * t * t - 0.000006 * t * t * t) * kArcsec;
    const double l0 = lambda0 / kDegPerRad;
    const double b0 = beta0 / kDegPerRad;
    const double a = std::cos(eta) * std::cos(b0) * std::sin(pi - l0) - std::sin(eta) * std::sin(b0);
    const double b = std::cos(b0) * std::cos(pi - l0);
    return Normalize360(p + (pi - std::atan2(a, b)) * kDegPerRad);
}

// Geometric longitude of the Sun of date, corrected for aberration (nutation left out).
double SunMeanOfDateLongitude(double jde) {
    ln_helio_posn sun{};
    ln_get_solar_geom_coords(jde, &sun);
    return PrecessLongitude(sun.L, sun.B, jde) - 20.4898 * kArcsec / sun.R;
}

double MoonMeanOfDateLongitude(double jde) {
    ln_rect_posn moon{};
    ln_get_lunar_geo_posn(jde, &moon, 0);
    const double lambda = std::atan2(moon.Y, moon.X) * kDegPerRad;
    const double beta = std::atan2(moon.Z, std::hypot(moon.X, moon.Y)) * kDegPerRad;
    return PrecessLongitude(lambda, beta, jde);
}

double YearOfJd(double jd) {
    return 2000.0 + (jd - kJ2000) / 365.2425;
}

double ToDynamical(double jdUt) {
    return jdUt + DeltaTSeconds(YearOfJd(jdUt)) / 86400.0;
}

// Julian day (noon based) of a proleptic Gregorian date at 0h.
double GregorianJd(int year, int month, double day) {
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    // floor, not a cast, so that years before 0 round down: -50 gives century -1, not 0.
    const int a = static_cast<int>(std::floor(year / 100.0));
    const int b = 2 - a + static_cast<int>(std::floor(a / 4.0));
    return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
}

}  // namespace

double DeltaTSeconds(double y) {
    // Evaluates coefficients in ascending powers of u. The unit of u differs between the branches
    // below: centuries in the older ones, years from the branch's base year in the later ones.
    auto poly = [](double u, std::initializer_list<double> c) {
        double r = 0, f = 1;
        for (double k : c) {
            r += k * f;
            f *= u;
        }
        return r;
    };
    if (y < -500) {
        const double u = (y - 1820) / 100;
        return -20 + 32 * u * u;
    }
    if (y < 500) {
        return poly(y / 100, {10583.6, -1014.41, 33.78311, -5.952053, -0.1798452, 0.022174192, 0.0090316521});
    }
    if (y < 1600) {
        return poly((y - 1000) / 100,
                    {1574.2, -556.01, 71.23472, 0.319781, -0.8503463, -0.005050998, 0.0083572073});
    }
    if (y < 1700) {
        const double t = y - 1600;
        return 120 - 0.9808 * t - 0.01532 * t * t + t * t * t / 7129;
    }
    if (y < 1800) {
        return poly(y - 1700, {8.83, 0.1603, -0.0059285, 0.00013336, -1.0 / 1174000});
    }
    if (y < 1860) {
        return poly(y - 1800, {13.72, -0.332447, 0.0068612, 0.0041116, -0.00037436, 0.0000121272,
                               -0.0000001699, 0.000000000875});
    }
    if (y < 1900) {
        return poly(y - 1860, {7.62, 0.5737, -0.251754, 0.01680668, -0.0004473624, 1.0 / 233174});
    }
    if (y < 1920) {
        return poly(y - 1900, {-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197});
    }
    if (y < 1941) {
        return poly(y - 1920, {21.20, 0.84493, -0.076100, 0.0020936});
    }
    if (y < 1961) {
        return poly(y - 1950, {29.07, 0.407, -1.0 / 233, 1.0 / 2547});
    }
    if (y < 1986) {
        return poly(y - 1975, {45.45, 1.067, -1.0 / 260, -1.0 / 718});
    }
    if (y < 2005) {
        return poly(y - 2000, {63.86, 0.3345, -0.060374, 0.0017275, 0.000651814, 0.00002373599});
    }
    if (y < 2050) {
        return poly(y - 2000, {62.92, 0.32217, 0.005589});
    }
    const double u = (y - 1820) / 100;
    if (y < 2150) {
        // The linear term falls to 0 at 2150, so this branch meets the last one without a jump.
        // For 2100 it gives -20 + 250.88 - 28.14, about 202.7 seconds.
        return -20 + 32 * u * u - 0.5628 * (2150 - y);
    }
    return -20 + 32 * u * u;
}

double SunApparentLongitude(double jde) {
    ln_nutation nutation{};
    ln_get_nutation(jde, &nutation);
    return Normalize360(SunMeanOfDateLongitude(jde) + nutation.longitude);
}

double MoonSunElongation(double jde) {
    // Nutation shifts both longitudes by the same amount and cancels in the difference, so it is
    // left out on both sides.
    return Normalize180(MoonMeanOfDateLongitude(jde) - SunMeanOfDateLongitude(jde));
}

double SolarTermUt(int year, int n) {
    // The Sun's longitude for the term: n = 0 gives 285, n = 23 gives 630, which Normalize180
    // below treats as 270.
    const double target = 285.0 + 15.0 * n;
    // Terms are about 15.2 days apart starting near 6 January.
    double jd = GregorianJd(year, 1, 6.0) + n * 15.2184;
    for (int i = 0; i < 20; ++i) {
        const double diff = Normalize180(target - SunApparentLongitude(ToDynamical(jd)));
        // The Sun moves about one degree a day, so the missing degrees convert to days at the mean
        // yearly rate; 1e-8 degrees is under a millisecond of time.
        jd += diff * 365.2422 / 360.0;
        if (std::fabs(diff) < 1e-8) {
            break;
        }
    }
    return jd;
}

double NewMoonNear(double jdUt) {
    // Secant steps on the elongation, started with its mean rate.
    double jd0 = jdUt;
    double e0 = MoonSunElongation(ToDynamical(jd0));
    // A positive elongation means the new moon has passed: 90 degrees steps back about 7.4 days.
    double jd1 = jd0 - e0 * 29.530588 / 360.0;
    for (int i = 0; i < 30; ++i) {
        const double e1 = MoonSunElongation(ToDynamical(jd1));
        // Equal elongations would make the secant step divide by zero.
        if (std::fabs(e1) < 1e-8 || e1 == e0) {
            break;
        }
        const double next = jd1 - e1 * (jd1 - jd0) / (e1 - e0);
        jd0 = jd1;
        e0 = e1;
        jd1 = next;
    }
    return jd1;
}

int ChinaDayNumber(double jdUt) {
    // Until 1929 the calendar was reckoned for the meridian of Beijing (116°25' E), since then for 120° E.
    constexpr double k1929 = 2425612.5;
    // The switch is compared at midnight in UTC+8, eight hours before 1 January 1929 0h UT. The
    // earlier meridian gives about 7.76 hours.
    const double offsetHours = jdUt < k1929 - 8.0 / 24.0 ? (116.0 + 25.0 / 60.0) / 15.0 : 8.0;
    // Julian days begin at noon, so 0.5 moves the change of day to midnight. 2451545.25, 18:00 UT
    // on 1 January 2000, becomes 2451546.08 and counts as 2 January.
    return static_cast<int>(std::floor(jdUt + 0.5 + offsetHours / 24.0));
}

}  // namespace LunarAstro
