#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Derives the polynomial coefficients of the math/ functions: for each kernel, a fit that is
# close to minimax in relative error (weighted least squares at Chebyshev nodes, then a few
# rounds of Lawson reweighting towards the largest errors), computed with 50 significant digits
# and rounded to double. Prints each kernel's coefficients as C++ literals and the fit's own
# largest relative error (with the rounded coefficients, before any rounding of the evaluation).
#
#   /usr/bin/python3 math/derive-coefficients.py        # needs python3-mpmath
from mpmath import mp, mpf, matrix, lu_solve, cos, pi, log, exp, sin, sqrt, atanh, nstr

mp.dps = 50


def fit(f, lo, hi, powers, fixed=lambda x: 0, scale=lambda x: 1, nodes=400, rounds=30):
    """Coefficients c of fixed(x) + scale(x) * sum(c[i] * x**powers[i]) ~ f(x), relative error."""
    xs = [lo + (hi - lo) * (1 - cos(pi * (k + mpf(1) / 2) / nodes)) / 2 for k in range(nodes)]
    weights = [mpf(1)] * nodes
    for _ in range(rounds):
        n = len(powers)
        a = matrix(n, n)
        b = matrix(n, 1)
        for x, w in zip(xs, weights):
            target = (f(x) - fixed(x)) / scale(x)
            rel = w * (scale(x) / f(x)) ** 2
            for i in range(n):
                b[i] += rel * x ** powers[i] * target
                for j in range(n):
                    a[i, j] += rel * x ** (powers[i] + powers[j])
        c = lu_solve(a, b)
        errors = [abs((fixed(x) + scale(x) * sum(c[i] * x ** powers[i] for i in range(n))) / f(x) - 1) for x in xs]
        total = sum(w * e for w, e in zip(weights, errors))
        weights = [w * e / total * nodes for w, e in zip(weights, errors)]
    rounded = [float(v) for v in c]
    grid = [lo + (hi - lo) * k / 20000 for k in range(20001)]
    worst = max(abs((fixed(x) + scale(x) * sum(mpf(rounded[i]) * x ** powers[i] for i in range(len(powers)))) / f(x) - 1)
                for x in grid if f(x) != 0)
    return rounded, worst


def show(name, coefficients, worst):
    print(f"// {name}: largest relative error of the fit {nstr(worst, 3)}")
    print(",\n".join(f"    {v!r}" for v in coefficients))


half = mpf(1) / 2
# 2^r = 1 + r * P(r); the constant term stays exactly 1, so 2^k comes out exact. In double on
# [-1/16, 1/16] beside a table of 2^(j/8), for float results on [-1/2, 1/2].
sixteenth = mpf(1) / 16
show("exp2, double", *fit(lambda r: 2 ** r, -sixteenth, sixteenth, list(range(8)), fixed=lambda r: 1, scale=lambda r: r))
show("exp2, float results", *fit(lambda r: 2 ** r, -half, half, list(range(7)), fixed=lambda r: 1, scale=lambda r: r))
print("// 2^(j/8), j = 0..7, as a double and the rest")
for j in range(8):
    exact = mpf(2) ** (mpf(j) / 8)
    high = float(exact)
    print(f"    {{{high!r}, {float(exact - mpf(high))!r}}},")

# log2((1 + s) / (1 - s)) = s * Q(s^2), with m = (1 + s) / (1 - s) in [sqrt(1/2), sqrt(2)).
top = ((sqrt(2) - 1) / (sqrt(2) + 1)) ** 2
q = lambda t: 2 * atanh(sqrt(t)) / sqrt(t) / log(2) if t > 0 else 2 / log(2)
for degree, name in ((8, "log2, double"), (5, "log2, float results")):
    show(name, *fit(q, mpf(0), top, list(range(degree))))

# sin r = r + r^3 S(r^2) and cos r = 1 - r^2 / 2 + r^4 C(r^2) on [-pi/4, pi/4], in t = r^2.
quarter = (pi / 4) ** 2
show("sin, float results", *fit(lambda t: sin(sqrt(t)) / sqrt(t) if t > 0 else mpf(1), mpf(0), quarter,
                                [1, 2, 3, 4], fixed=lambda t: 1))
show("cos, float results", *fit(lambda t: cos(sqrt(t)), mpf(0), quarter, [2, 3, 4, 5], fixed=lambda t: 1 - t / 2))
