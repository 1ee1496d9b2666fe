// SPDX-License-Identifier: MIT
// Starts Debian's Chromium for the page's test and benchmark: headless, a
// fresh profile, nothing that reaches out, and the sandbox off only for
// root, where Chromium refuses to start with it.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {execFileSync} from 'node:child_process';

export const SKIP = 77;

export async function loadPuppeteer() {
  try {
    return (await import('puppeteer-core')).default;
  } catch {
    console.error('puppeteer-core is not installed: run tools/install-deps (npm ci in tests/web)');
    process.exit(SKIP);
  }
}

export function findChromium() {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  console.error('chromium is not on PATH');
  process.exit(SKIP);
}

export async function launch(puppeteer, scratch) {
  const profile = fs.mkdtempSync(path.join(scratch ?? os.tmpdir(), 'profile-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync',
    // The page is a local file; anything that would still reach out fails at once.
    '--host-resolver-rules=MAP * ~NOTFOUND', '--proxy-server=127.0.0.1:9'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, userDataDir: profile, args,
  });
  return {browser, profile};
}

export function chromiumVersion() {
  return execFileSync(findChromium(), ['--version'], {stdio: ['ignore', 'pipe', 'ignore']})
    .toString().trim();
}

// Options the parsed argv names, as --name value pairs.
export function parseArgs(argv) {
  const out = {};
  for (let i = 0; i < argv.length; i += 2) out[argv[i].replace(/^--/, '')] = argv[i + 1];
  return out;
}
