// Runs named checks in order, one line each: "passes: SUBJECT: NAME" or
// "FAILS: ...", with what a check threw above its line. A check passes by
// returning (or resolving to) true. Returns the number that failed.
export async function runChecks(subject, checks) {
  let failed = 0;
  for (const [name, check] of checks) {
    let passed = false;
    try {
      passed = await check();
    } catch (error) {
      console.log(`  ${error.stack}`);
    }
    console.log(`${passed ? 'passes' : 'FAILS'}: ${subject}: ${name}`);
    if (!passed) failed++;
  }
  return failed;
}
