#!/usr/bin/python3
"""Writes the reference lunar dates and solar terms of 1901-2100 that calendar_unit_tests compares with.

Run by hand with Debian's python3-lunardate, python3-icu, gir1.2-lunardate-3.0 (liblunar-date),
python3-ephem and python3-erfa installed:  /usr/bin/python3 make_references.py
Lunar dates are written as runs: a line "YYYY-MM-DD year month leap day" wherever the lunar date is not
the day after the previous line's, so every day is covered and the files stay small; "none" from where
an implementation has no answer. Solar terms: one
line per year with the 24 days of month (小寒 first), from pyephem and ERFA (liblunar-date's own solar terms are
a rough approximation, a day off in most years, so they are not used).
"""
import datetime
import os

import ephem
import erfa
import gi
import numpy
import icu
import lunardate

gi.require_version("LunarDate", "3.0")
from gi.repository import LunarDate  # noqa: E402

FIRST = datetime.date(1901, 1, 1)
LAST = datetime.date(2100, 12, 31)
HERE = os.path.dirname(os.path.abspath(__file__))


def days():
    d = FIRST
    while d <= LAST:
        yield d
        d += datetime.timedelta(days=1)


def from_lunardate(d):
    # The package's table ends with lunar year 2099; later days wrap around instead of failing.
    if d >= datetime.date(2100, 2, 9):
        return None
    x = lunardate.LunarDate.fromSolarDate(d.year, d.month, d.day)
    return (x.year, x.month, int(bool(x.isLeapMonth)), x.day)


_icu_cal = icu.Calendar.createInstance(icu.TimeZone.getGMT(), icu.Locale("zh_CN@calendar=chinese"))
_icu_greg = icu.GregorianCalendar(icu.TimeZone.getGMT())
IS_LEAP_MONTH = 22


def from_icu(d):
    _icu_greg.clear()
    _icu_greg.set(d.year, d.month - 1, d.day)
    _icu_cal.setTime(_icu_greg.getTime())
    f = icu.UCalendarDateFields
    return (_icu_cal.get(f.EXTENDED_YEAR) - 2637, _icu_cal.get(f.MONTH) + 1,
            _icu_cal.get(IS_LEAP_MONTH), _icu_cal.get(f.DAY_OF_MONTH))


_lunar_date = LunarDate.Date.new()


def from_liblunar(d):
    _lunar_date.set_solar_date(d.year, d.month, d.day, 0)
    year, month, day = _lunar_date.strftime("%(nian)|%(yue)|%(ri)").split("|")
    leap = month.startswith("*")
    return (int(year), int(month.lstrip("*")), int(leap), int(day))


def write_runs(name, convert):
    previous = None
    with open(os.path.join(HERE, "lunar-%s.txt" % name), "w") as out:
        out.write("# lunar dates from %s as runs: date year month leap day\n" % name)
        for d in days():
            x = convert(d)
            if x is None:
                if previous is not None:
                    out.write("%s none\n" % d.isoformat())
                previous = None
                continue
            expected = previous and (previous[0], previous[1], previous[2], previous[3] + 1)
            if x != expected:
                out.write("%s %d %d %d %d\n" % (d.isoformat(), *x))
            previous = x


# Solar terms from pyephem: the instant the Sun's apparent longitude of date reaches 285 + 15n degrees,
# as a date in China's time (UTC+8; before 1929 the local time of Beijing, 116°25' E).
def sun_longitude(t):
    sun = ephem.Sun(t)
    return float(ephem.Ecliptic(ephem.Equatorial(sun.g_ra, sun.g_dec, epoch=t), epoch=t).lon)


def term_day(year, n):
    import math
    target = math.radians((285 + 15 * n) % 360)
    t = ephem.Date(datetime.datetime(year, 1, 6)) + n * 15.2184
    for _ in range(30):
        diff = (target - sun_longitude(t) + math.pi) % (2 * math.pi) - math.pi
        t += diff / (2 * math.pi) * 365.2422
        if abs(diff) < 1e-10:
            break
    offset = 8.0 if year >= 1929 else (116 + 25 / 60) / 15
    return (ephem.Date(t + offset * ephem.hour)).datetime().date()


def pyephem_terms(year):
    return [term_day(year, n).day for n in range(24)]


# Solar terms from ERFA (the IAU SOFA routines): the Earth from epv00, aberration, and the IAU 2006/2000A
# precession-nutation to the true ecliptic of date. TT - UT by the polynomials of Espenak and Meeus, the
# convention the client uses too, so that only the astronomy is compared.
def delta_t(year):
    def poly(u, c):
        return sum(k * u ** i for i, k in enumerate(c))
    if year < 1920:
        return poly(year - 1900, [-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197])
    if year < 1941:
        return poly(year - 1920, [21.20, 0.84493, -0.076100, 0.0020936])
    if year < 1961:
        return poly(year - 1950, [29.07, 0.407, -1 / 233, 1 / 2547])
    if year < 1986:
        return poly(year - 1975, [45.45, 1.067, -1 / 260, -1 / 718])
    if year < 2005:
        return poly(year - 2000, [63.86, 0.3345, -0.060374, 0.0017275, 0.000651814, 0.00002373599])
    if year < 2050:
        return poly(year - 2000, [62.92, 0.32217, 0.005589])
    return -20 + 32 * ((year - 1820) / 100) ** 2 - 0.5628 * (2150 - year)


def erfa_sun_longitude(jd_tt):
    pvh, pvb = erfa.epv00(jd_tt, 0.0)
    sun = -numpy.array(pvh["p"])
    distance = numpy.linalg.norm(sun)
    velocity = numpy.array(pvb["v"]) * erfa.DAU / (erfa.DAYSEC * erfa.CMPS)
    bm1 = numpy.sqrt(1 - numpy.dot(velocity, velocity))
    apparent = erfa.ab(sun / distance, velocity, distance, bm1)
    true_equator = erfa.pnm06a(jd_tt, 0.0) @ apparent
    dpsi, deps = erfa.nut06a(jd_tt, 0.0)
    eps = erfa.obl06(jd_tt, 0.0) + deps
    x, y, z = true_equator
    ecl_y = y * numpy.cos(eps) + z * numpy.sin(eps)
    return numpy.arctan2(ecl_y, x) % (2 * numpy.pi)


def erfa_term_day(year, n):
    import math
    target = math.radians((285 + 15 * n) % 360)
    jd = erfa.cal2jd(year, 1, 6)[0] + erfa.cal2jd(year, 1, 6)[1] + n * 15.2184
    for _ in range(30):
        jd_tt = jd + delta_t(year + (jd - erfa.cal2jd(year, 1, 1)[1] - 2400000.5) / 365.25) / 86400
        diff = (target - erfa_sun_longitude(jd_tt) + math.pi) % (2 * math.pi) - math.pi
        jd += diff / (2 * math.pi) * 365.2422
        if abs(diff) < 1e-11:
            break
    offset = 8.0 if year >= 1929 else (116 + 25 / 60) / 15
    local = jd + 0.5 + offset / 24
    return erfa.jd2cal(math.floor(local), 0.0)[2]


def erfa_terms(year):
    return [erfa_term_day(year, n) for n in range(24)]


def write_terms(name, terms_of):
    with open(os.path.join(HERE, "terms-%s.txt" % name), "w") as out:
        out.write("# solar-term days of month from %s: year, then 24 days (小寒 first)\n" % name)
        for year in range(FIRST.year, LAST.year + 1):
            out.write("%d %s\n" % (year, " ".join(str(x) for x in terms_of(year))))


if __name__ == "__main__":
    write_runs("lunardate", from_lunardate)
    write_runs("icu", from_icu)
    write_runs("liblunar", from_liblunar)
    write_terms("pyephem", pyephem_terms)
    write_terms("erfa", erfa_terms)
